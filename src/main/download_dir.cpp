#include "src/main/download_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zv::shell {
namespace {

constexpr const char* kDirectoryName = "zelvi-update";

std::string os_error(int code) { return std::strerror(code); }

// Opens the download directory without following a symbolic link and checks that it is this user's own
// and open to nobody else.
std::expected<OpenFile, std::string> open_private_directory(const std::filesystem::path& dir) {
  OpenFile fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    // A symbolic link (or anything else that is no directory) in the directory's place.
    if (error == ELOOP || error == ENOTDIR) return std::unexpected(kUnsafeDownloadDirectory);
    return std::unexpected(os_error(error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(os_error(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected(kUnsafeDownloadDirectory);
  }
  return fd;
}

// Opens `name` in the directory: never through a symbolic link, never blocking on a FIFO, only a
// regular file.
std::expected<OpenFile, std::string> open_in(const OpenFile& dir, const std::string& name, int flags,
                                             mode_t mode = 0) {
  OpenFile fd(::openat(dir.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode));
  if (fd.get() < 0) {
    const int error = errno;
    // A symbolic link; a FIFO or socket without a reader (never waited for).
    if (error == ELOOP || error == ENXIO) return std::unexpected(kNotARegularFile);
    return std::unexpected(os_error(error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(os_error(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(kNotARegularFile);
  return fd;
}

}  // namespace

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path download_directory() {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
  return base / kDirectoryName;
}

std::expected<std::filesystem::path, std::string> create_installer_file(std::string_view name) {
  const std::filesystem::path dir = download_directory();
  std::error_code error;
  std::filesystem::create_directories(dir.parent_path(), error);
  if (error) return std::unexpected(error.message());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error(errno));
  auto opened_dir = open_private_directory(dir);
  if (!opened_dir) return std::unexpected(std::move(opened_dir.error()));
  const std::string file_name(name);
  auto file = open_in(*opened_dir, file_name, O_WRONLY | O_CREAT, 0600);
  if (!file) return std::unexpected(std::move(file.error()));
  // Emptied only once it is known to be a regular file of the private directory.
  if (::ftruncate(file->get(), 0) != 0) return std::unexpected(os_error(errno));
  return dir / file_name;
}

std::expected<OpenFile, std::string> open_installer_file(const std::filesystem::path& file, int flags) {
  auto dir = open_private_directory(file.parent_path());
  if (!dir) return std::unexpected(std::move(dir.error()));
  return open_in(*dir, file.filename().string(), flags & ~O_CREAT);
}

std::optional<FileIdentity> installer_identity(const std::filesystem::path& file) {
  auto opened = open_installer_file(file, O_RDONLY);
  struct stat info {};
  if (!opened || ::fstat(opened->get(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

std::expected<void, std::string> append_all(const OpenFile& file, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(file.get(), at, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace zv::shell
