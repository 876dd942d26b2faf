#pragma once
// Child processes of this process, read from /proc.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zv::shell::testing {

// The children of this process, and of them those that have ended and were not reaped, read from /proc.
struct Children {
  int all = 0;
  int zombies = 0;
};

inline Children children() {
  Children out;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != ::getpid()) continue;
    ++out.all;
    if (state == 'Z') ++out.zombies;
  }
  return out;
}

// Waits (up to a generous limit, for a loaded machine) until every child has ended and gone, and counts
// the zombies left then: none when each was reaped.
inline int zombies_after_settling() {
  for (int i = 0; i < 400 && children().all > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return children().zombies;
}

}  // namespace zv::shell::testing
