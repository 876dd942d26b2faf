#include "shared-signin/src/private_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::signin {
namespace {

std::string os_error(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// mkdir with exactly 0700 for a directory it creates, whatever the umask; an existing entry is left alone.
bool make_one(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0) return errno == EEXIST;
  ::chmod(dir.c_str(), 0700);  // a failure leaves what the umask made, which is never wider
  return true;
}

}  // namespace

std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(os_error("sign-in directory", errno));
  if (!S_ISDIR(st.st_mode)) return std::unexpected("sign-in directory: not a directory");
  if (st.st_uid != ::geteuid()) return std::unexpected("sign-in directory: owned by another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected("sign-in directory: writable by other users");
  }
  return {};
}

std::expected<void, std::string> make_private_dir(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 && errno == ENOENT) {
    std::filesystem::path prefix;
    for (const auto& part : dir) {
      prefix /= part;
      if (!make_one(prefix)) return std::unexpected(os_error("sign-in directory", errno));
    }
  }
  return check_private_dir(dir);
}

}  // namespace zv::signin
