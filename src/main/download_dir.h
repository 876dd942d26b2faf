#pragma once
// The updater's download directory and the installer files in it. The directory lies in the temporary
// directory, which every user of the machine shares, so it is used only when it is a real directory of
// this user that nobody else may write to, and no symbolic link in it is ever followed.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zv::shell {

inline constexpr const char* kUnsafeDownloadDirectory =
    "the download directory is not a private directory of this user";
inline constexpr const char* kNotARegularFile = "the installer is not a regular file";

// The temporary directory (TMPDIR, else /tmp) joined with "zelvi-update".
std::filesystem::path download_directory();

// An open file descriptor, closed with the object.
class OpenFile {
 public:
  explicit OpenFile(int fd = -1) noexcept : fd_(fd) {}
  OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Creates the download directory (0700, with any missing parent) when needed, then creates the file
// `name` in it (0600), emptying one that is there, and closes it. The file's full path, or the
// operating system's error text.
std::expected<std::filesystem::path, std::string> create_installer_file(std::string_view name);

// Opens the installer file `file` (a file in the download directory) with `flags` (O_WRONLY | O_APPEND,
// O_RDONLY, ...), never creating it. Refused when the directory is not this user's own private one or
// the file is no regular file.
std::expected<OpenFile, std::string> open_installer_file(const std::filesystem::path& file, int flags);

// What tells one state of an installer file from another: the same file, unchanged since, has the same.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long changed_s = 0, changed_ns = 0;  // the last change of the file's data or status
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the installer file `file` (opened as open_installer_file opens it); nothing when it
// cannot be opened.
std::optional<FileIdentity> installer_identity(const std::filesystem::path& file);

// Appends all of `bytes` to the open file; the operating system's error text when it cannot.
std::expected<void, std::string> append_all(const OpenFile& file, const void* bytes, std::size_t size);

}  // namespace zv::shell
