#include "src/main/installer_name.h"

#include <array>
#include <utility>

namespace zv::shell {
namespace {

constexpr std::size_t kMaxNameBytes = 128;

constexpr std::array<std::pair<std::string_view, InstallerKind>, 4> kKinds{{
    {".exe", InstallerKind::Exe},
    {".msi", InstallerKind::Msi},
    {".appimage", InstallerKind::AppImage},
    {".deb", InstallerKind::Deb},
}};

bool is_kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<InstallerKind> installer_kind(std::string_view file_name) {
  std::string lower(file_name);
  for (char& c : lower) c = ascii_lower(c);
  for (const auto& [ending, kind] : kKinds) {
    if (lower.ends_with(ending)) return kind;
  }
  return std::nullopt;
}

std::expected<std::string, std::string> installer_file_name(std::string_view filename) {
  if (const auto slash = filename.find_last_of("/\\"); slash != std::string_view::npos) {
    filename.remove_prefix(slash + 1);
  }
  std::string name;
  for (char c : filename) {
    if (is_kept(c)) name.push_back(c);
  }
  const auto first = name.find_first_not_of('.');
  if (first == std::string::npos) return std::unexpected(kBadInstallerName);
  name = name.substr(first, name.find_last_not_of('.') - first + 1);
  if (name.size() > kMaxNameBytes) return std::unexpected(kBadInstallerName);
  if (!installer_kind(name)) return std::unexpected(kUnsupportedInstallerKind);
  return name;
}

}  // namespace zv::shell
