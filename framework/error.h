#pragma once
// The framework's failure value: a short text that is shown as it is (to the page as the rejection of its
// call, or on standard error).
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
