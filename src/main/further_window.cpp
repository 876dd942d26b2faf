#include "src/main/further_window.h"

#include "framework/error.h"
#include "framework/invoke_args.h"
#include "framework/url/url.h"
#include "src/main/page_script.h"
#include "src/main/panel_address.h"
#include "src/main/window_size.h"

namespace zv::shell {
namespace {

constexpr std::size_t kMaxLabelLength = 48;

bool label_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// What the page is told when its window cannot be built: the framework's own text.
std::string window_build_error_text(const fw::Error& error) { return error.message; }

}  // namespace

std::string further_window_label(std::optional<std::string_view> label) {
  std::string kept;
  // Bytes of a non-ASCII character are never label characters, so the character is dropped whole.
  for (char c : label.value_or(kDefaultFurtherLabel)) {
    if (kept.size() == kMaxLabelLength) break;
    if (label_character(c)) kept.push_back(c);
  }
  return kept.empty() ? std::string(kDefaultFurtherLabel) : kept;
}

fw::InvokeResult open_further_window(const fw::AppHandle& app, const FurtherWindowRequest& request) {
  const auto panel = url::parse(panel_address());
  if (!panel) return std::unexpected(kOpenWindowNoPanel);
  const auto address = url::parse(request.url);
  if (!address) return std::unexpected(kOpenWindowBadAddress);
  if (!https_on_panel_host(*address, *panel)) return std::unexpected(kOpenWindowForeignHost);

  const std::string label = further_window_label(request.label);
  // A window that exists keeps its page, title and size; it only comes forward.
  if (const auto existing = app.get_window(label)) {
    (void)existing->show();
    (void)existing->set_focus();
    return nullptr;
  }

  fw::WindowOptions options;
  options.label = label;
  options.address = fw::WindowAddress::external(address->href());
  options.title = request.title ? *request.title : std::string(default_window_title);
  options.inner_size = bounded_size(request.width, request.height, kFurtherWindowSizeRule);
  options.focused = true;
  // Whatever page the window opens on, its address global is the panel address.
  options.initialization_scripts.push_back(further_window_script(panel->href()));
  auto window = app.create_window(std::move(options));
  if (!window) return std::unexpected(window_build_error_text(window.error()));
  (void)window->set_focus();
  return nullptr;
}

fw::InvokeResult zelvi_open_window(fw::InvokeRequest& call) {
  FurtherWindowRequest request;
  auto url = fw::args::required<std::string>(call, "url");
  ZV_TRY(url);
  request.url = std::move(*url);
  auto width = fw::args::optional<double>(call, "width");
  ZV_TRY(width);
  request.width = *width;
  auto height = fw::args::optional<double>(call, "height");
  ZV_TRY(height);
  request.height = *height;
  auto label = fw::args::optional<std::string>(call, "label");
  ZV_TRY(label);
  request.label = std::move(*label);
  auto title = fw::args::optional<std::string>(call, "title");
  ZV_TRY(title);
  request.title = std::move(*title);
  return open_further_window(call.app, request);
}

}  // namespace zv::shell
