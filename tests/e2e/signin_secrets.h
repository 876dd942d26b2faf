#pragma once
// Where the sign-in's secrets must never appear: the program's log lines and the process list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::e2e {

// The command line of every process on the machine, as the process list shows it.
inline std::vector<std::string> process_list() {
  std::vector<std::string> out;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    if (!in) continue;
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// Each of `secrets`, and the mark that every secret of these tests carries.
inline void expect_no_secret_in(const std::vector<std::string>& texts, std::vector<std::string> secrets,
                                const std::string& where) {
  secrets.push_back("SECRET");
  for (const auto& secret : secrets) {
    for (const auto& text : texts)
      EXPECT_EQ(text.find(secret), std::string::npos) << where << " shows a secret";
  }
}

}  // namespace zv::e2e
