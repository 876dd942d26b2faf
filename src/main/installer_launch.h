#pragma once
// Starting a verified installer: by its kind, through "cmd", as itself, or through "xdg-open", with its
// output discarded, not waited for.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::shell {

inline constexpr const char* kFailedToStartInstaller = "Failed to start installer: ";

struct InstallerLaunch {
  std::string program;  // looked up on PATH, unless it is the installer's own path
  std::vector<std::string> arguments;
  bool is_installer = false;  // the installer runs as itself (an AppImage)
};

// The program and arguments that start `installer`, by its lower-cased file name: ".exe" and ".msi"
// through "cmd /C start", ".appimage" as itself, anything else through "xdg-open".
InstallerLaunch installer_launch(const std::filesystem::path& installer);

// Starts the installer (an AppImage made executable for its owner first) with standard output and
// standard error discarded and standard input inherited, and does not wait for it. The error is
// "Failed to start installer: " and the operating system's text.
std::expected<void, std::string> start_installer(const std::filesystem::path& installer);

}  // namespace zv::shell
