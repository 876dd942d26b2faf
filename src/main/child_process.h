#pragma once
// Running a helper program found on PATH and waiting for it: with an empty standard input and its output
// captured, or with the standard streams chosen by the caller.
#include <sys/types.h>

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

// Where a child's standard streams go when nothing is captured.
struct ChildStreams {
  bool empty_input = false;     // standard input from /dev/null, else the shell's own
  bool discard_output = false;  // standard output and standard error to /dev/null, else the shell's own
};

// Starts `program` (looked up on PATH) with `arguments` and its streams as `streams` says; the value is its
// process id, which the caller must wait for or hand to reap_when_done (src/main/detached_process.h). The
// error is the operating system's text when the program cannot be started.
std::expected<pid_t, std::string> start_child(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              ChildStreams streams);

// Starts `program` (looked up on PATH) with `arguments` and its streams as `streams` says, and waits for
// it to end. The value is the exit code, or -1 when the child did not exit normally; the error is the
// operating system's text when the program cannot be started or awaited.
std::expected<int, std::string> run_and_wait(const std::string& program,
                                             const std::vector<std::string>& arguments, ChildStreams streams);

}  // namespace zv::shell
