#pragma once
// The offline page: when a page of the main window cannot be loaded, the window shows a notice of its own
// with the title, the error number, a retry button and a retry every 10 seconds, each to the start
// address. The page is shown from an HTML string under about:blank, so it has no origin of the platform
// and no command is admitted from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/window.h"

namespace zv::shell {

struct OfflinePageInfo {
  std::string title;
  std::string url;  // the start address, the target of every retry
};

// "&", "<", ">" and the double quote as character references, in that order; the apostrophe stays.
std::string html_escape(std::string_view text);

// The offline page for a load that failed with the WebView2 web-error status `error_number`.
std::string offline_page(const OfflinePageInfo& info, std::int32_t error_number);

// The main window's answer to a failed load of its top frame: the offline page, except for a cancelled
// load (status 14), which shows nothing. Which address failed does not matter: every retry goes to the
// start address.
void show_offline_page(const OfflinePageInfo& info, const fw::WindowHandle& window,
                       const fw::NavigationFailure& failure);

// From now on every failed load of `window`'s top frame shows the offline page, except a cancelled one
// (status 14), which shows nothing; the web view's own error page is off.
void install_navigation_failed_hook(OfflinePageInfo info, const fw::WindowHandle& window);

}  // namespace zv::shell
