#pragma once
// The page channel in WebKit: the script-message handler through which the framework's page script of a
// top frame reaches the native side.
#include <string>

#include <webkit2/webkit2.h>

#include "framework/backend.h"

namespace zv::fw::gtk {

class GtkPageChannel {
 public:
  explicit GtkPageChannel(BackendHost& host) : host_(host) {}
  // Connects the channel of the web view labelled `label`.
  void attach(const std::string& label, WebKitWebView* view, WebKitUserContentManager* content);

 private:
  BackendHost& host_;
};

}  // namespace zv::fw::gtk
