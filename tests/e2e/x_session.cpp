/*
 * Starts a private Xvfb server with openbox on it and inspects windows there by running X
 * command-line tools and parsing what they print. The constructor brings up the server first,
 * learns its display number through a pipe, then starts the window manager and waits until it
 * answers. From then on the window queries and the screenshot go through run(), which hands the
 * tool this session's DISPLAY and collects its output. Both children are held as pids, where -1
 * means none, and the destructor stops the manager before the server.
 */
#include "tests/e2e/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/support/bound_child.h"

extern char** environ;

namespace zv::e2e {
namespace {

// The process's environment with `extra` laid over it; of two entries of one name the later wins.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  const auto put = [&env](const std::string& entry) {
    // The compared name keeps its '=', so an entry for DISPLAY= does not replace one whose name
    // merely begins with DISPLAY.
    const auto name = entry.substr(0, entry.find('=') + 1);
    const auto same = std::ranges::find_if(env, [&](const std::string& e) { return e.starts_with(name); });
    if (same != env.end()) *same = entry;
    else env.push_back(entry);
  };
  for (char** e = environ; *e; ++e) put(*e);
  for (const auto& entry : extra) put(entry);
  return env;
}

}  // namespace

pid_t spawn_with_env(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& log_path) {
  test::FileActions actions;
  // The log must be open on standard output before dup2 copies it to standard error. Both then
  // share one open file, and O_APPEND makes a later child add to the log instead of overwriting
  // it.
  actions.open(STDIN_FILENO, "/dev/null", O_RDONLY)
      .open(STDOUT_FILENO, log_path, O_WRONLY | O_CREAT | O_APPEND, 0644)
      .dup2(STDOUT_FILENO, STDERR_FILENO);
  return test::spawn_bound(argv, actions, environment_with(env)).value_or(-1);
}

void stop_child(pid_t pid) {
  // Covers the -1 of a failed spawn. The check matters beyond that: kill() takes 0 as the caller's
  // own process group and -1 as every process it may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // The grace period is 50 polls of 20 ms, about one second. A poll that returns the pid has also
  // reaped the child, so the function must leave before the KILL, as the number may by then belong
  // to another process.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

XSession::XSession() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  // With -displayfd, Xvfb picks a free display itself and writes its number and a newline to this
  // descriptor once it is ready.
  const std::string fd_text = std::to_string(fds[1]);
  std::vector<std::string> argv{"Xvfb",         "-displayfd", fd_text, "-screen", "0",
                                "1920x1080x24", "-nolisten",  "tcp",   "-noreset"};
  test::FileActions actions;
  actions.close(fds[0]).open(STDERR_FILENO, "/dev/null", O_WRONLY);
  // The parent's write end is closed right after the spawn. Were it left open, the read loop below
  // would wait forever for a server that died before writing its number.
  xvfb_ = test::spawn_bound(argv, actions).value_or(-1);
  ::close(fds[1]);
  std::string number;
  char c;
  while (xvfb_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  ::close(fds[0]);
  // Reached with no number when the spawn failed or the server ended early. display_ stays empty,
  // and the destructor still stops a pid that was set.
  if (number.empty()) return;
  display_ = ":" + number;
  wm_ = spawn_with_env({"openbox", "--sm-disable"}, {"DISPLAY=" + display_}, "/dev/null");
  // openbox owns the window-manager selection once it answers for the root window's supporting check.
  // On a machine busy with parallel tests that can take seconds; without it, maximize, focus and full
  // screen mean nothing, so a session whose manager never comes is no session.
  for (int i = 0; i < 600; ++i) {
    // The 600 rounds sleep 50 ms each, so the wait is 30 seconds plus the time the xprop runs
    // take.
    if (run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop_child(wm_);
  stop_child(xvfb_);
  // The pids are already reaped, so they are reset to keep the destructor from signalling them
  // again.
  wm_ = xvfb_ = -1;
  display_.clear();
}

XSession::~XSession() {
  stop_child(wm_);
  stop_child(xvfb_);
}

std::string XSession::run(const std::vector<std::string>& argv) const {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  test::FileActions actions;
  actions.dup2(fds[1], STDOUT_FILENO).open(STDERR_FILENO, "/dev/null", O_WRONLY).close(fds[0]);
  // The tools read and print window names as UTF-8 only under a UTF-8 locale.
  const auto spawned =
      test::spawn_bound(argv, actions, environment_with({"DISPLAY=" + display_, "LC_ALL=C.UTF-8"}));
  const bool started = spawned.has_value();
  ::close(fds[1]);
  // The output is read to its end before the child is waited for. A tool that prints more than the
  // pipe holds would otherwise block in its write while this side blocks in waitpid.
  std::string out;
  std::array<char, 4096> buffer;
  ssize_t n;
  while (started && (n = ::read(fds[0], buffer.data(), buffer.size())) > 0) out.append(buffer.data(), n);
  ::close(fds[0]);
  // The exit status is dropped: a tool that fails shows up to callers only through its output,
  // often an empty string.
  if (started) ::waitpid(*spawned, nullptr, 0);
  return out;
}

std::optional<std::string> XSession::wait_for_window(const std::string& title,
                                                     std::chrono::milliseconds timeout) const {
  // Compared with the window's UTF-8 name as xprop prints it, which also holds for non-ASCII titles.
  const std::string wanted = "_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The test stands at the end, so even a timeout of zero makes one search. The closing quote in
  // `wanted` makes the title match whole: "Velto" does not match a window named "Velto 2".
  do {
    std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--name", ""}));
    for (std::string id; ids >> id;)
      if (property(id, "_NET_WM_NAME").starts_with(wanted)) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::string XSession::property(const std::string& window, const std::string& name) const {
  return run({"xprop", "-id", window, name});
}

std::vector<std::string> XSession::wm_state(const std::string& window) const {
  const auto text = property(window, "_NET_WM_STATE");
  std::vector<std::string> atoms;
  // Text such as "_NET_WM_STATE(ATOM) = A, B" is cut after the '=', split at commas and trimmed,
  // giving "A" and "B". A window without the property prints no '=' and gives an empty list.
  const auto eq = text.find('=');
  if (eq == std::string::npos) return atoms;
  std::istringstream in(text.substr(eq + 1));
  for (std::string atom; std::getline(in, atom, ',');) {
    const auto b = atom.find_first_not_of(" \n");
    const auto e = atom.find_last_not_of(" \n");
    if (b != std::string::npos) atoms.push_back(atom.substr(b, e - b + 1));
  }
  return atoms;
}

WindowGeometry XSession::geometry(const std::string& window) const {
  WindowGeometry g;
  std::istringstream in(run({"xwininfo", "-id", window}));
  for (std::string line; std::getline(in, line);) {
    // The offsets 6 and 7 step over the labels, and stoi skips the spaces before the number. The
    // search minds case, so the "Border width:" line is not taken for the width. Without matching
    // lines the result stays 0 by 0.
    if (auto p = line.find("Width:"); p != std::string::npos) g.width = std::stoi(line.substr(p + 6));
    if (auto p = line.find("Height:"); p != std::string::npos) g.height = std::stoi(line.substr(p + 7));
  }
  return g;
}

bool XSession::screenshot(const std::string& path) const {
  run({"import", "-window", "root", path});
  // run() reports no exit status, so success is judged by a readable file at `path`.
  return ::access(path.c_str(), R_OK) == 0;
}

}  // namespace zv::e2e
