#pragma once
// POSIX path operations of the path module, on texts: no file is touched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::fw::paths {

std::string normalize(std::string_view path);  // "." for the empty path; keeps one trailing "/"
std::string join(const std::vector<std::string>& parts);
// Resolved right to left until a part is absolute, then against `cwd`; no trailing "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view ext = {});
std::string extname(std::string_view path);  // "" when the last part has no extension
bool is_absolute(std::string_view path);

// The base directories a page may name, by the numbers of the framework's page interface.
enum class BaseDirectory {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

// Where a base directory lies for the application `identifier`, from the environment (HOME, the XDG
// variables and the user-dirs file); nothing when it cannot be told.
std::optional<std::string> base_directory(BaseDirectory directory, std::string_view identifier);

}  // namespace zv::fw::paths
