#pragma once
// The settings that this application gives the framework; every setting not named here keeps the
// framework's default.
#include <string_view>

#include "framework/context.h"

namespace zv::manifest {

using ShellConfig = fw::Config;

inline constexpr std::string_view kProductName = "Zelvi-velto";
inline constexpr std::string_view kVersionText = "1.0.0";
inline constexpr std::string_view kIdentifier = "io.zelvi.desktop.velto";

// Relative to the manifest's directory; at build time it holds the one file "index.html".
inline constexpr std::string_view kFrontendDir = "../dist-stub";

// Relative to the project directory, in the order the bundle lists them.
inline constexpr std::string_view kBundleIcons[] = {
    "desktop-icons/32x32.png", "desktop-icons/128x128.png", "desktop-icons/128x128@2x.png",
    "desktop-icons/icon.png",  "desktop-icons/icon.ico",
};

// Product name, version text and identifier; then the frontend directory and the bundle icons, each
// icon as an absolute path under the project directory of the build. No window is defined (setup opens
// the main window), the global page interface is on, and there is no content security policy and no
// publisher.
ShellConfig shell_config();

}  // namespace zv::manifest
