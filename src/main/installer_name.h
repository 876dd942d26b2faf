#pragma once
// The name under which a downloaded installer is stored, and its kind, from the name the page gave.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zv::shell {

inline constexpr const char* kBadInstallerName = "bad installer name";
inline constexpr const char* kUnsupportedInstallerKind = "unsupported installer kind";

enum class InstallerKind { Exe, Msi, AppImage, Deb };

// The last part of `filename` after any slash or backslash, with only ASCII letters, digits, ".", "-"
// and "_" kept and the points at both ends removed; at most 128 bytes, ending (in any letter case) with
// one of the installer kinds. The result keeps the letter case it was given.
std::expected<std::string, std::string> installer_file_name(std::string_view filename);

// The kind by the lower-cased ending of `file_name`, tried in the order ".exe", ".msi", ".appimage",
// ".deb"; nothing for any other name.
std::optional<InstallerKind> installer_kind(std::string_view file_name);

}  // namespace zv::shell
