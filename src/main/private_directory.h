#pragma once
// A directory of the checking tools' own: made afresh under the temporary directory, readable by this
// user alone (0700), and removed with everything in it when its owner goes.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv::shell {

class PrivateDirectory {
 public:
  // `stem` begins the directory's name. The error is the operating system's text.
  static std::expected<PrivateDirectory, std::string> create(std::string_view stem);

  PrivateDirectory(PrivateDirectory&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateDirectory& operator=(PrivateDirectory&&) = delete;
  PrivateDirectory(const PrivateDirectory&) = delete;
  ~PrivateDirectory();

  const std::filesystem::path& path() const noexcept { return path_; }
  // Writes `bytes` into a new file of that name inside, readable by this user alone.
  std::expected<std::filesystem::path, std::string> write(std::string_view name,
                                                          std::string_view bytes) const;

 private:
  explicit PrivateDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace zv::shell
