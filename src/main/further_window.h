#pragma once
// `zelvi_open_window`: a further window of this process on a page of the panel host, or the one that
// already bears the asked-for label brought forward.
#include <optional>
#include <string>
#include <string_view>

#include "framework/app_handle.h"
#include "framework/invoke.h"
#include "framework/responder.h"

namespace zv::shell {

inline constexpr const char* kOpenWindowNoPanel = "zelvi_open_window: no panel address";
inline constexpr const char* kOpenWindowBadAddress = "zelvi_open_window: bad address";
inline constexpr const char* kOpenWindowForeignHost = "zelvi_open_window: foreign host refused";

// The label of a window whose page names none: the access table admits it nowhere, so its pages can call
// no command.
inline constexpr std::string_view kDefaultFurtherLabel = "zelvi-game";
inline constexpr std::string_view default_window_title = "Zelvi";

// Keeps, in order, the ASCII letters, digits, "_" and "-" of `label` (or of the default label when none is
// given), at most 48 of them; the default label when none is kept.
std::string further_window_label(std::optional<std::string_view> label);

struct FurtherWindowRequest {
  std::string url;
  std::optional<double> width, height;
  std::optional<std::string> label, title;
};

fw::InvokeResult open_further_window(const fw::AppHandle& app, const FurtherWindowRequest& request);

// The command: takes `url`, `width`, `height`, `label` and `title`, in that order, then opens or brings
// forward.
fw::InvokeResult zelvi_open_window(fw::InvokeRequest& call);

}  // namespace zv::shell
