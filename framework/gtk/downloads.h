#pragma once
// Where the web views' downloads go: only ever a new file in the user's download directory.
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace zv::fw::gtk {

// Every download of `context` lands in the user's download directory under a free name made from the
// base name the page suggests, never replacing a file and never executable.
void confine_downloads(WebKitWebContext* context);

// The file name a suggested name may take: its last path component, without leading dots; "download"
// when nothing usable is left.
std::string download_base_name(std::string_view suggested);

}  // namespace zv::fw::gtk
