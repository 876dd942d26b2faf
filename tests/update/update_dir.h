#pragma once
// A private temporary directory that stands as TMPDIR while one test runs, so the updater's download
// directory lies inside it; removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace zv::shell::testing {

class UpdateDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old) old_tmpdir_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "zv-update-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_) ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(tmp_, ignored);
  }

  const std::filesystem::path& tmp() const { return tmp_; }
  std::filesystem::path download_dir() const { return tmp_ / "zelvi-update"; }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
  }

 private:
  std::filesystem::path tmp_;
  std::optional<std::string> old_tmpdir_;
};

}  // namespace zv::shell::testing
