#include "src/main/detached_process.h"

#include <gtest/gtest.h>

#include "tests/shell/zombies.h"

namespace zv::shell {
namespace {

TEST(DetachedProcess, EveryChildIsReapedWithoutAnyoneWaitingForIt) {
  for (int i = 0; i < 100; ++i) {
    const auto pid = spawn_detached("sh", {"-c", i % 2 ? "exit 3" : "sleep 0.05"}, {.discard_output = true});
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_GT(*pid, 0);
  }
  EXPECT_EQ(testing::zombies_after_settling(), 0);
}

TEST(DetachedProcess, AProgramThatCannotStartGivesTheSystemsText) {
  const auto pid = spawn_detached("zv-no-such-program", {});
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error(), "No such file or directory");
}

}  // namespace
}  // namespace zv::shell
