#include "framework/modules/path_ops.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>

namespace zv::fw::paths {

namespace {

std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at <= path.size()) {
    auto slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > at) out.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return out;
}

std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> home() { return env("HOME"); }

std::optional<std::string> xdg(const char* name, std::string_view fallback_under_home) {
  if (auto value = env(name); value && is_absolute(*value)) return value;
  if (auto h = home()) return normalize(*h + "/" + std::string(fallback_under_home));
  return std::nullopt;
}

// A user directory from XDG_CONFIG_HOME/user-dirs.dirs ("XDG_MUSIC_DIR="$HOME/Music""), or HOME/<name>.
std::optional<std::string> user_dir(std::string_view key, std::string_view fallback_name) {
  auto h = home();
  if (auto config = xdg("XDG_CONFIG_HOME", ".config")) {
    std::ifstream file(*config + "/user-dirs.dirs");
    std::string line;
    std::string prefix = std::string(key) + "=\"";
    while (std::getline(file, line)) {
      if (!line.starts_with(prefix) || line.size() < prefix.size() + 1 || line.back() != '"') continue;
      std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      if (value.starts_with("$HOME")) {
        if (!h) return std::nullopt;
        value = *h + value.substr(5);
      }
      if (is_absolute(value)) return normalize(value);
    }
  }
  if (h) return normalize(*h + "/" + std::string(fallback_name));
  return std::nullopt;
}

std::optional<std::string> under(std::optional<std::string> base, std::string_view rest) {
  if (!base) return std::nullopt;
  return normalize(*base + "/" + std::string(rest));
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  bool absolute = is_absolute(path);
  bool trailing = path.back() == '/';
  std::vector<std::string_view> kept;
  for (auto part : segments(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  if (out.empty()) return absolute ? "/" : ".";
  if (trailing && out != "/") out += '/';
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(resolved); ++part) {
    if (part->empty()) continue;
    resolved = resolved.empty() ? *part : *part + "/" + resolved;
  }
  if (!is_absolute(resolved)) resolved = std::string(cwd) + (resolved.empty() ? "" : "/" + resolved);
  std::string out = normalize(resolved);
  return std::string(strip_trailing_slashes(out));
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = strip_trailing_slashes(path);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  auto dir = strip_trailing_slashes(path.substr(0, slash));
  return dir.empty() ? "/" : std::string(dir);
}

std::string basename(std::string_view path, std::string_view ext) {
  path = strip_trailing_slashes(path);
  if (path == "/") return "";
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext)) name.remove_suffix(ext.size());
  return std::string(name);
}

std::string extname(std::string_view path) {
  std::string name = basename(path);
  auto dot = name.rfind('.');
  // ".." names the parent, not a file with an empty extension.
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  return name.substr(dot);
}

std::optional<std::string> base_directory(BaseDirectory directory, std::string_view identifier) {
  std::string id(identifier);
  switch (directory) {
    case BaseDirectory::Audio: return user_dir("XDG_MUSIC_DIR", "Music");
    case BaseDirectory::Cache: return xdg("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::Config: return xdg("XDG_CONFIG_HOME", ".config");
    case BaseDirectory::Data:
    case BaseDirectory::LocalData: return xdg("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::Document: return user_dir("XDG_DOCUMENTS_DIR", "Documents");
    case BaseDirectory::Download: return user_dir("XDG_DOWNLOAD_DIR", "Downloads");
    case BaseDirectory::Picture: return user_dir("XDG_PICTURES_DIR", "Pictures");
    case BaseDirectory::Public: return user_dir("XDG_PUBLICSHARE_DIR", "Public");
    case BaseDirectory::Video: return user_dir("XDG_VIDEOS_DIR", "Videos");
    case BaseDirectory::Desktop: return user_dir("XDG_DESKTOP_DIR", "Desktop");
    case BaseDirectory::Template: return user_dir("XDG_TEMPLATES_DIR", "Templates");
    case BaseDirectory::Resource: {
      char buffer[4096];
      ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
      if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
      return dirname(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    case BaseDirectory::Temp: return normalize(env("TMPDIR").value_or("/tmp"));
    case BaseDirectory::AppConfig: return under(xdg("XDG_CONFIG_HOME", ".config"), id);
    case BaseDirectory::AppData:
    case BaseDirectory::AppLocalData: return under(xdg("XDG_DATA_HOME", ".local/share"), id);
    case BaseDirectory::AppCache: return under(xdg("XDG_CACHE_HOME", ".cache"), id);
    case BaseDirectory::AppLog: return under(xdg("XDG_DATA_HOME", ".local/share"), id + "/logs");
    case BaseDirectory::Executable: return under(home(), ".local/bin");
    case BaseDirectory::Font: return under(xdg("XDG_DATA_HOME", ".local/share"), "fonts");
    case BaseDirectory::Home: return home();
    case BaseDirectory::Runtime: {
      // As for the other XDG variables, a relative value is no directory at all; the runtime one has no
      // fallback.
      auto value = env("XDG_RUNTIME_DIR");
      if (!value || !is_absolute(*value)) return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace zv::fw::paths
