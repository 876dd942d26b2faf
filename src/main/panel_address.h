#pragma once
// Which pages the shell treats as its own: the panel's built-in address, the address this run belongs to,
// and the own-page gate that the gated commands consult on every call.
#include <optional>
#include <string>
#include <string_view>

#include "framework/url/url.h"

namespace zv::shell {

// "https://<app host>/app/velto?standalone=1&sv=1.0.0.8", in the URL parser's normal form. Made once, on
// first use, and alive until the process ends.
const std::string& panel_address();

// The first command-line argument exactly as typed when it is an https address on the panel's host (port,
// path, query and fragment are not compared), else a copy of the panel address.
std::string start_address_for(std::optional<std::string_view> first_argument);

// `address` is https and its host equals the panel's, both as the URL parser gives them (port, path, query
// and fragment are not compared). `panel` is the parsed panel address.
bool https_on_panel_host(const url::Url& address, const url::Url& panel);

// The gate's rule on what a web view reports: its label and its current address, when that could be read.
bool is_own_page_at(std::string_view webview_label, std::optional<std::string_view> current_address);

}  // namespace zv::shell
