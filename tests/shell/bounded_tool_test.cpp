// The runner of checking tools: a real child past its time is killed and reaped, its output is cut at the
// bound while it is still read to its end, and it gets exactly its arguments.
#include "src/main/bounded_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

namespace zv::shell {
namespace {

using namespace std::chrono_literals;

bool has_unreaped_child() {
  errno = 0;
  return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

TEST(BoundedTool, AToolPastItsTimeIsKilledAndReaped) {
  const auto start = std::chrono::steady_clock::now();
  const auto run = run_bounded_tool("sleep", {"30"}, {.time = 300ms});
  ASSERT_TRUE(run) << run.error();
  EXPECT_TRUE(run->timed_out);
  EXPECT_EQ(run->exit_status, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_FALSE(has_unreaped_child());
  // One that closes its output but goes on running is ended at its time too.
  const auto quiet = run_bounded_tool("sh", {"-c", "exec >&- 2>&-; sleep 30"}, {.time = 300ms});
  ASSERT_TRUE(quiet);
  EXPECT_TRUE(quiet->timed_out);
  EXPECT_FALSE(has_unreaped_child());
}

TEST(BoundedTool, OutputIsCutAtTheBoundAndTheArgumentsArePassedAsTheyAre) {
  const auto run =
      run_bounded_tool("sh",
                       {"-c", "head -c 200000 /dev/zero; printf '%s|' \"$@\" >&2", "sh", "a b", "$HOME", ";"},
                       {.output_bytes = 1000});
  ASSERT_TRUE(run) << run.error();
  EXPECT_FALSE(run->timed_out);
  EXPECT_EQ(run->exit_status, 0);
  EXPECT_EQ(run->standard_output.size(), 1000u);
  EXPECT_EQ(run->standard_error, "a b|$HOME|;|");
  const auto missing = run_bounded_tool("zv-no-such-tool", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace zv::shell
