#pragma once
// Processes that the shell starts and does not wait for (the speech program, new instances, installers).
// Each is reaped as soon as it ends, by one reaper thread of the process, so none is left a zombie; nothing
// else in the shell waits for them, and the reaper waits for no other child (the web view's own
// processes are the toolkit's business).
#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

#include "src/main/child_process.h"

namespace zv::shell {

// Starts `program` (looked up on PATH) with `arguments` and its streams as `streams` says, and returns
// at once with its process id; it is reaped when it ends. The error is the operating system's text when
// the program cannot be started.
std::expected<pid_t, std::string> spawn_detached(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 ChildStreams streams = {});

// Hands a child that its starter will not wait for to the reaper. It must not be waited for elsewhere.
void reap_when_done(pid_t pid);

}  // namespace zv::shell
