#include "framework/gtk/page_channel_gtk.h"

namespace zv::fw::gtk {

void GtkPageChannel::attach(const std::string&, WebKitWebView*, WebKitUserContentManager*) {}

}  // namespace zv::fw::gtk
