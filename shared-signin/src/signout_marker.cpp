#include "shared-signin/src/signout_marker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "shared-signin/src/private_dir.h"
#include "shared-signin/src/signin_dir.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace zv::signin {
namespace {

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool is_regular(int fd) noexcept {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::int64_t parse_signed_out_at(std::string_view text) noexcept {
  if (!text::utf8::is_valid(text)) return 0;
  text = text::trim_white_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  // Parsed with its sign so that the most negative value is in range.
  const std::string digits = (negative ? "-" : "") + std::string(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

std::int64_t read_signed_out_at(const std::filesystem::path& directory) {
  if (!check_private_dir(directory)) return 0;
  const auto path = directory / kSignedOutAtName;
  // Never through a symlink, and never waiting on a FIFO: only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (!is_regular(fd)) {
    ::close(fd);
    return 0;
  }
  std::string content;
  char buffer[256];
  bool failed = false;
  for (;;) {
    const auto got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return failed ? 0 : parse_signed_out_at(content);
}

bool write_signed_out_at(const std::filesystem::path& directory, std::int64_t stamp) {
  if (!check_private_dir(directory)) return false;
  const auto path = directory / kSignedOutAtName;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Truncated only once it is known to be a regular file.
  if (!is_regular(fd) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  const bool written = write_all(fd, std::to_string(stamp) + "\n");
  return (::close(fd) == 0) && written;
}

}  // namespace zv::signin
