// Nothing a test starts outlives the test process when it is killed with SIGKILL, as ctest's time-out
// kills it: the holder program stands for the test process and starts children as tests do (directly, or
// under the keyring and X wrappers that ctest runs tests under). This process is a child subreaper, so
// whatever the holder leaves behind, however it was started or detached, becomes a child of this process
// and is seen here.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

#include "tests/support/bound_child.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;

struct Process {
  pid_t pid;
  std::string name;
};

// Every process below this one, read from /proc.
std::vector<Process> descendants() {
  std::multimap<pid_t, Process> children_of;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t parent;
    if (!(rest >> state >> parent)) continue;
    children_of.emplace(parent,
                        Process{std::stoi(stat.substr(0, open)), stat.substr(open + 1, close - open - 1)});
  }
  std::vector<Process> out;
  std::vector<pid_t> todo{::getpid()};
  while (!todo.empty()) {
    const pid_t parent = todo.back();
    todo.pop_back();
    for (auto [it, end] = children_of.equal_range(parent); it != end; ++it) {
      out.push_back(it->second);
      todo.push_back(it->second.pid);
    }
  }
  return out;
}

std::string names(const std::vector<Process>& processes) {
  std::string out;
  for (const auto& p : processes) out += " " + p.name + "(" + std::to_string(p.pid) + ")";
  return out;
}

// The holder's first line that starts with "ready", or the last thing it said when it never got there.
std::string ready_line(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      if (text.compare(start, 6, "ready ") == 0) return text.substr(start, end - start);
  }
  return text;
}

// Reaps every child this process has, the holder's orphans among them, until none is left or the deadline
// has passed; true when none is left.
bool all_ended_by(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (errno == ECHILD) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

struct Case {
  const char* name;
  std::vector<std::string> argv;
  std::set<std::string> running;  // programs that must be running below the holder before it is killed
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BoundChild : public ::testing::TestWithParam<Case> {};

TEST_P(BoundChild, NothingOutlivesTheKilledTestProcess) {
  const Case& c = GetParam();
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  // The wrappers' and fixtures' temporary directories go to a directory of this test, which is removed
  // at its end: a killed script leaves its directory behind.
  char pattern[] = "/tmp/zv-bound-child-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string tmp = pattern;
  std::vector<std::string> env{"TMPDIR=" + tmp};
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("TMPDIR=")) env.emplace_back(*e);
  const auto holder = spawn_bound(c.argv, FileActions().dup2(out[1], STDOUT_FILENO), env);
  ::close(out[1]);
  ASSERT_TRUE(holder) << holder.error();
  const std::string ready = ready_line(out[0]);
  ASSERT_TRUE(ready.starts_with("ready ")) << ready;
  std::vector<pid_t> started;
  std::istringstream ids(ready.substr(6));
  for (pid_t pid; ids >> pid;) started.push_back(pid);
  ASSERT_FALSE(started.empty());
  for (const pid_t pid : started) EXPECT_EQ(::kill(pid, 0), 0) << pid;
  const auto before = descendants();
  std::set<std::string> seen;
  for (const auto& p : before) seen.insert(p.name);
  for (const auto& name : c.running)
    EXPECT_TRUE(seen.contains(name)) << name << " is not running:" << names(before);

  ASSERT_EQ(::kill(*holder, SIGKILL), 0);
  ASSERT_EQ(::waitpid(*holder, nullptr, 0), *holder);
  const bool ended = all_ended_by(std::chrono::steady_clock::now() + 30s);
  const auto left = descendants();
  for (const auto& p : left) ::kill(p.pid, SIGKILL);
  all_ended_by(std::chrono::steady_clock::now() + 10s);
  ::close(out[0]);
  std::filesystem::remove_all(tmp);
  EXPECT_TRUE(ended) << "left behind:" << names(left);
  for (const pid_t pid : started) EXPECT_NE(::kill(pid, 0), 0) << pid;
}

const std::string kHolder = ZV_BOUND_CHILD_HOLDER;

INSTANTIATE_TEST_SUITE_P(
    Starts, BoundChild,
    ::testing::Values(
        Case{"AProgramFromTheMainThread", {kHolder, "program"}, {"sleep"}},
        Case{"AProgramFromAThreadThatHasEnded", {kHolder, "program-from-ended-thread"}, {"sleep"}},
        Case{"AForkedBody", {kHolder, "forked-body"}, {"bound_child_hol"}},
        Case{"AnXSessionWithAProgramInIt", {kHolder, "x-session"}, {"Xvfb", "openbox", "sleep"}},
        Case{"UnderTheKeyringWrapper",
             {ZV_WITH_KEYRING, kHolder, "program"},
             {"dbus-daemon", "gnome-keyring-d", "sleep"}},
        Case{"UnderTheXWrapper", {ZV_WITH_XVFB, kHolder, "program"}, {"Xvfb", "openbox", "sleep"}},
        Case{"AFixtureScriptsGpgAgent",
             {"sh", "-c",
              "GNUPGHOME=$(mktemp -d) && export GNUPGHOME && . \"$0\" && echo ready $$ && exec sleep 1000",
              ZV_OWN_GPG_AGENT},
             // The holder says it is ready before it becomes sleep itself, so only the agent is looked for.
             {"gpg-agent"}},
        Case{"AnXSessionUnderTheKeyringWrapper",
             {ZV_WITH_KEYRING, kHolder, "x-session"},
             {"dbus-daemon", "gnome-keyring-d", "Xvfb", "openbox", "sleep"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Starting from a thread that ends goes through the spawner thread; a program that cannot run is an
// error there as on the main thread, and leaves nothing behind.
TEST(SpawnBound, AProgramThatCannotRunIsAnErrorFromAnyThread) {
  for (const bool from_thread : {false, true}) {
    std::expected<pid_t, std::string> missing, not_executable;
    const auto start = [&] {
      missing = spawn_bound({"zv-no-such-program"});
      not_executable = spawn_bound({"/dev/null"});
    };
    if (from_thread) std::thread(start).join();
    else start();
    ASSERT_FALSE(missing) << from_thread;
    EXPECT_EQ(missing.error(), "No such file or directory");
    ASSERT_FALSE(not_executable) << from_thread;
    EXPECT_EQ(not_executable.error(), "Permission denied");
  }
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// The file actions run in order before the program, as posix_spawn's do.
TEST(SpawnBound, FileActionsAndEnvironmentReachTheProgram) {
  const auto dir = std::filesystem::temp_directory_path() / ("zv-bound-child-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "log").string();
  const auto pid = spawn_bound({"sh", "-c", "echo out:$ZV_WORD; echo err >&2; cat"},
                               FileActions()
                                   .open(STDIN_FILENO, "/dev/null", O_RDONLY)
                                   .open(STDOUT_FILENO, log, O_WRONLY | O_CREAT | O_APPEND, 0600)
                                   .dup2(STDOUT_FILENO, STDERR_FILENO),
                               std::vector<std::string>{"ZV_WORD=kept", "PATH=/usr/bin:/bin"});
  ASSERT_TRUE(pid) << pid.error();
  int status = 0;
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "out:kept\nerr\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zv::test
