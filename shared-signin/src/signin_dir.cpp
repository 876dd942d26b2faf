#include "shared-signin/src/signin_dir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "text/utf8.h"

namespace zv::signin {
namespace {

std::string_view env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::filesystem::path base_directory() {
  if (const auto runtime = env_or_empty("XDG_RUNTIME_DIR"); !runtime.empty()) {
    return std::filesystem::path(runtime);
  }
  std::error_code error;
  auto temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temp;
}

}  // namespace

std::uint32_t fnv1a64_low32(std::string_view bytes) noexcept {
  // Only the low 32 bits of the 64-bit hash are kept, and they depend only on the low 32 bits of the
  // offset basis and of the prime.
  std::uint32_t h = 0x84222325u;
  for (const char c : bytes) {
    h = (h ^ static_cast<unsigned char>(c)) * 0x1B3u;
  }
  return h;
}

std::string signin_dir_name(std::string_view home) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(fnv1a64_low32(home)));
  return std::string("zelvi-signin-") + digits;
}

std::filesystem::path signin_dir() {
  if (const auto over = env_or_empty("ZELVI_SIGNIN_DIR"); !over.empty()) {
    return std::filesystem::path(over);
  }
  std::string_view home = env_or_empty("HOME");
  if (!text::utf8::is_valid(home)) home = {};
  return base_directory() / signin_dir_name(home);
}

}  // namespace zv::signin
