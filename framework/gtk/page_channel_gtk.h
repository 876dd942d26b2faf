#pragma once
// The page channel in WebKit: the script-message handler through which the framework's internals of a top
// frame reach the native side. See framework/bridge/page_channel.h for the protocol.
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
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);

  BackendHost& host_;
};

}  // namespace zv::fw::gtk
