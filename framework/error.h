#pragma once
// The framework's failure value: a short text that is shown as it is (to the page as the rejection of its
// call, or on standard error).
#include <expected>
#include <ostream>
#include <string>
#include <utility>

namespace zv::fw {

struct Error {
  std::string message;

  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}

  // The display text.
  const std::string& what() const noexcept { return message; }
  friend bool operator==(const Error&, const Error&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Error& error) { return out << error.message; }
};

}  // namespace zv::fw

// Hands the failure of a std::expected on as the failure of the enclosing function, which returns a
// std::expected whose error type that failure converts to. The argument is a named result or a call:
//   auto rid = args::required<std::uint64_t>(call, "rid");
//   ZV_TRY(rid);
//   ZV_TRY(core->start_backend());
#define ZV_TRY(...)                                             \
  do {                                                          \
    if (auto&& zv_try_result = (__VA_ARGS__); !zv_try_result)   \
      return std::unexpected(std::move(zv_try_result).error()); \
  } while (false)
