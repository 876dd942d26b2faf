#include "src/main/installer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::shell {

std::expected<InstallerFile, std::string> InstallerFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(std::string("not a regular file"));
  }
  return InstallerFile(fd, static_cast<std::uint64_t>(st.st_size));
}

InstallerFile::~InstallerFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::string, std::string> InstallerFile::read(std::uint64_t offset,
                                                            std::uint64_t length) const {
  if (offset > size_ || length > size_ - offset)
    return std::unexpected(std::string("read beyond the end of the file"));
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (n == 0) return std::unexpected(std::string("the file ended early"));
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace zv::shell
