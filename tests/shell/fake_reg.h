#pragma once
// The recording `reg` stand-in (fake_reg.sh) first on PATH while one object lives: the keys it answers for
// and the calls it was given live in a directory of their own, removed with the object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::shell::testing {

class FakeReg {
 public:
  FakeReg() {
    root_ = std::filesystem::temp_directory_path() /
            ("zv-reg-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin");
    std::filesystem::create_directories(root_ / "keys");
    std::filesystem::create_symlink(ZV_FAKE_REG, root_ / "bin" / "reg");
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((root_ / "bin").string() + ":" + old_path_).c_str(), 1);
    ::setenv("ZV_REG_LOG", (root_ / "log").c_str(), 1);
    ::setenv("ZV_REG_DIR", (root_ / "keys").c_str(), 1);
  }
  ~FakeReg() {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(root_);
  }
  FakeReg(const FakeReg&) = delete;
  FakeReg& operator=(const FakeReg&) = delete;

  // What `reg query` prints for a value of type `type` holding `data` under `key`.
  void store(const std::string& key, const std::string& type, const std::string& data) const {
    std::string file = key;
    for (auto& c : file)
      if (c == '\\') c = '_';
    std::ofstream(root_ / "keys" / file)
        << "\r\n"
        << key << "\r\n    Installer Language    " << type << "    " << data << "\r\n\r\n";
  }
  void forget_all_keys() const {
    std::filesystem::remove_all(root_ / "keys");
    std::filesystem::create_directories(root_ / "keys");
  }
  // Each call's arguments, every one followed by "|".
  std::vector<std::string> calls() const {
    std::ifstream in(root_ / "log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::string old_path_;
};

}  // namespace zv::shell::testing
