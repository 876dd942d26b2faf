// The test process that bound_child_test.cpp kills: it starts children the way tests do, says "ready"
// and their ids on standard output, and waits to be killed.
//   bound_child_holder program | program-from-ended-thread | forked-body | x-session
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/support/bound_child.h"

namespace {

using namespace std::chrono_literals;

pid_t start_sleep() { return zv::test::spawn_bound({"sleep", "1000"}).value_or(-1); }

// Whether the child has ended or a SIGKILL waits for it (sent, not yet acted on).
bool killed_or_ended(pid_t pid) {
  if (::waitpid(pid, nullptr, WNOHANG) != 0) return true;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
      if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGKILL - 1))) return true;
  return false;
}

// A child started from a thread that then ends. The kernel sends the parent-death signal as the thread
// ends, before the thread's entry under /proc goes, so once that entry is gone a child bound to that
// thread is already killed or about to be.
pid_t start_sleep_from_ended_thread() {
  pid_t pid = -1, thread_id = 0;
  std::thread([&] {
    thread_id = ::gettid();
    pid = start_sleep();
  }).join();
  const auto task = std::filesystem::path("/proc/self/task") / std::to_string(thread_id);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::filesystem::exists(task) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  if (pid > 0 && killed_or_ended(pid)) {
    std::printf("the child was killed when the thread that started it ended\n");
    std::fflush(stdout);
    ::_exit(1);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string pids;
  std::optional<zv::e2e::XSession> session;
  if (mode == "program") {
    pids = std::to_string(start_sleep());
  } else if (mode == "program-from-ended-thread") {
    pids = std::to_string(start_sleep_from_ended_thread());
  } else if (mode == "forked-body") {
    pids = std::to_string(zv::test::fork_bound([] {
      for (;;) ::pause();
      return 0;
    }));
  } else if (mode == "x-session") {
    session.emplace();
    if (session->display().empty()) {
      std::printf("no X session\n");
      return 1;
    }
    pids = std::to_string(zv::e2e::spawn_with_env({"sleep", "1000"}, {}, "/dev/null"));
  } else {
    std::printf("unknown mode '%s'\n", mode.c_str());
    return 2;
  }
  std::printf("ready %s\n", pids.c_str());
  std::fflush(stdout);
  for (;;) ::pause();
}
