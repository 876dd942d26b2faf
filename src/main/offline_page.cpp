#include "src/main/offline_page.h"

#include <utility>

#include "framework/text_marks.h"
#include "src/main/script_literal.h"

namespace zv::shell {

// scripts/offline_page.html, embedded by the build.
std::string_view offline_page_html();

namespace {

constexpr std::string_view kErrorLine = "کدِ خطا · error {}";

// A script literal that can end neither itself nor the script element it stands in.
std::string script_element_literal(std::string_view text) {
  std::string out;
  for (const char c : quote_script_string(text)) {
    if (c == '<') {
      out += "\\u{3c}";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string offline_page(const OfflinePageInfo& info, std::int32_t error_number) {
  const std::string title = html_escape(info.title);
  std::string line(kErrorLine);
  line.replace(line.find("{}"), 2, std::to_string(error_number));
  const std::string error_line = html_escape(line);
  const std::string retry_url = script_element_literal(info.url);
  return fw::fill_marks(offline_page_html(),
                        {{"TITLE", title}, {"ERROR_LINE", error_line}, {"RETRY_URL", retry_url}});
}

void show_offline_page(const OfflinePageInfo& info, const fw::WindowHandle& window,
                       const fw::NavigationFailure& failure) {
  if (failure.status == fw::WebErrorStatus::OperationCanceled) return;
  (void)window.show_html(offline_page(info, static_cast<std::int32_t>(failure.status)));
}

void install_navigation_failed_hook(OfflinePageInfo info, const fw::WindowHandle& window) {
  // The hook lives with the window's web view; the window lets it go when it is destroyed.
  (void)window.on_navigation_failed([info = std::move(info), window](const fw::NavigationFailure& failure) {
    show_offline_page(info, window, failure);
  });
}

}  // namespace zv::shell
