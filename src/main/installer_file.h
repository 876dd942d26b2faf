#pragma once
// Reading an installer that is being checked: opened once, without following a symbolic link, and only
// when it is a regular file; reads are bounded by the caller and by the file's size.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace zv::shell {

class InstallerFile {
 public:
  // The error is the operating system's text, or says that the path is not a regular file.
  static std::expected<InstallerFile, std::string> open(const std::filesystem::path& path);
  InstallerFile(InstallerFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  InstallerFile& operator=(InstallerFile&&) = delete;
  ~InstallerFile();

  int fd() const noexcept { return fd_; }
  std::uint64_t size() const noexcept { return size_; }
  // Exactly `length` bytes at `offset`, or an error when they are not all there.
  std::expected<std::string, std::string> read(std::uint64_t offset, std::uint64_t length) const;

 private:
  InstallerFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

}  // namespace zv::shell
