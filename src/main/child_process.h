#pragma once
// Running a helper program found on PATH, with an empty standard input and its output captured.
#include <expected>
#include <string>
#include <vector>

namespace zv::shell {

struct ChildOutput {
  int exit_status = -1;  // the exit code, or -1 when the child did not exit normally
  std::string standard_output;
  std::string standard_error;
};

// Starts `program` (looked up on PATH) with `arguments`, waits for it to end and returns what it wrote.
// The error is the operating system's text when the program cannot be started or awaited.
std::expected<ChildOutput, std::string> run_and_capture(const std::string& program,
                                                        const std::vector<std::string>& arguments);

}  // namespace zv::shell
