#include "src/main/detached_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zv::shell {
namespace {

// The children of this process that have ended and were not reaped, read from /proc.
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

// Waits (up to a generous limit, for a loaded machine) until no zombie child is left.
int zombies_after_settling() {
  for (int i = 0; i < 200 && zombie_children() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return zombie_children();
}

TEST(DetachedProcess, EveryChildIsReapedWithoutAnyoneWaitingForIt) {
  for (int i = 0; i < 100; ++i) {
    const auto pid = spawn_detached("sh", {"-c", i % 2 ? "exit 3" : "sleep 0.05"}, {.discard_output = true});
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_GT(*pid, 0);
  }
  EXPECT_EQ(zombies_after_settling(), 0);
}

TEST(DetachedProcess, AProgramThatCannotStartGivesTheSystemsText) {
  const auto pid = spawn_detached("zv-no-such-program", {});
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error(), "No such file or directory");
}

}  // namespace
}  // namespace zv::shell
