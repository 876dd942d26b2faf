#pragma once
// Running a checking tool on outside input: a fixed argument vector (no shell), an empty standard input,
// its output captured up to a bound, and a time limit after which it is killed. It is always reaped.
#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace zv::shell {

struct ToolLimits {
  std::chrono::milliseconds time{60'000};
  std::size_t output_bytes = 256 * 1024;  // per stream; more is read and dropped
};

struct ToolResult {
  int exit_status = -1;  // the exit code, or -1 when the tool did not exit normally (killed included)
  bool timed_out = false;
  std::string standard_output;
  std::string standard_error;
};

// Starts `program` (looked up on PATH) with `arguments` and waits for it, at most `limits.time`. The error
// is the operating system's text when the tool cannot be started.
std::expected<ToolResult, std::string> run_bounded_tool(const std::string& program,
                                                        const std::vector<std::string>& arguments,
                                                        ToolLimits limits = {});

}  // namespace zv::shell
