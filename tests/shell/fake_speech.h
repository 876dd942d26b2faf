#pragma once
// The recording `which` and `spd-say` stand-ins (fake_speech.sh) first on PATH while one object lives;
// `spd-say` is there only once install() is called. The calls are read back in the order they were made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zv::shell::testing {

class FakeSpeech {
 public:
  // `fake` is the path of fake_speech.sh.
  explicit FakeSpeech(const std::string& fake) : fake_(fake) {
    root_ = std::filesystem::temp_directory_path() /
            ("zv-speech-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin");
    std::filesystem::create_directories(log());
    std::filesystem::create_symlink(fake_, root_ / "bin" / "which");
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((root_ / "bin").string() + ":" + old_path_).c_str(), 1);
    ::setenv("ZV_SPEECH_LOG", log().c_str(), 1);
  }
  ~FakeSpeech() {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(root_);
  }
  FakeSpeech(const FakeSpeech&) = delete;
  FakeSpeech& operator=(const FakeSpeech&) = delete;

  void install() const { std::filesystem::create_symlink(fake_, root_ / "bin" / "spd-say"); }
  std::filesystem::path bin() const { return root_ / "bin"; }
  std::filesystem::path log() const { return root_ / "log"; }

  // Every call so far, oldest first: the program's name, then its arguments.
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(log())) {
      if (entry.path().extension() != ".part") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> out;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::vector<std::string> call;
      for (std::string field; std::getline(in, field, '\037');) call.push_back(field);
      out.push_back(std::move(call));
    }
    return out;
  }
  // Waits (up to a generous limit) until `count` calls are recorded; a speaking process logs on its own
  // time, after the command has answered.
  std::vector<std::vector<std::string>> calls_once(std::size_t count) const {
    for (int i = 0; i < 400 && calls().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return calls();
  }
  void forget_calls() const {
    std::filesystem::remove_all(log());
    std::filesystem::create_directories(log());
  }

 private:
  std::string fake_;
  std::filesystem::path root_;
  std::string old_path_;
};

}  // namespace zv::shell::testing
