#pragma once
// The page channel in WebKit: the two script-message handlers through which the framework's internals of a
// top frame reach the native side. See framework/bridge/page_channel.h for the protocol.
#include <string>

#include <webkit2/webkit2.h>

#include "framework/backend.h"

namespace zv::fw::gtk {

class GtkPageChannel {
 public:
  explicit GtkPageChannel(BackendHost& host);
  // Sets up the channel of the web view labelled `label` on its content manager, before any page script
  // is added, so that the handler is there for the internals when they start.
  void prepare(const std::string& label, WebKitUserContentManager* content);

 private:
  struct Connection;

  // A text, on the handler every frame sees.
  static gboolean on_text(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                          gpointer data);
  // A call number, on the handler named after the invoke key.
  static gboolean on_number(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data);
  void connect(WebKitUserContentManager* content, const std::string& handler, const std::string& label,
               GCallback callback);
  // Hands `message` on with a responder that answers `reply`.
  static void hand_on(const Connection& connection, JSCValue* value, WebKitScriptMessageReply* reply,
                      PageMessage message);

  BackendHost& host_;
};

}  // namespace zv::fw::gtk
