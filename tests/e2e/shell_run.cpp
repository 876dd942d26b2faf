#include "tests/e2e/shell_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zv::e2e {
namespace fs = std::filesystem;

// report() is defined in the head, so `script` in the body can call it. The 'early' report is
// issued before the body is parsed. JSON.stringify drops undefined values, so a global that was
// not set by then shows up as a missing key, not as null.
std::string report_page(std::string_view script) {
  return std::string(R"(<!doctype html><html><head><title>page</title><script>
function report(obj) {
  return fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                           body: JSON.stringify(obj)});
}
report({kind: 'early', panel: window.__ZV_PANEL_URL, boot: window.__ZV_BOOT_LANG,
        href: location.href});
</script></head><body style="background:#2a6"><h1>mock panel</h1><script>
)") + std::string(script) +
         "\n</script></body></html>";
}

ShellRun::ShellRun() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/zv-e2e-XXXXXX";
  root_ = ::mkdtemp(pattern);
  fs::create_directories(root_ + "/home/.cache");
  fs::create_directories(root_ + "/runtime");
  // Replaces the default mode with 0700, as a runtime directory must belong to its user alone.
  fs::permissions(root_ + "/runtime", fs::perms::owner_all);
  fs::create_directories(root_ + "/bin");
  fs::create_directories(root_ + "/keys");
  fs::create_symlink(ZV_FAKE_REG, root_ + "/bin/reg");
  fs::create_directories(ZV_E2E_ARTIFACTS);
  // The handler keeps nothing; it only gives the page's fetch an answer.
  server_.on("POST", "/report", [](const test::RecordedRequest&) { return test::Reply::json(204, ""); });
}

ShellRun::~ShellRun() {
  // Processes end first, as they still use the server and the files under root_.
  stop();
  for (pid_t instance : instances_) stop_child(instance);
  server_.stop();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ignored);
}

std::string ShellRun::app_url(std::string_view path) const {
  return "https://app.zelvi.localhost" + std::string(path);
}

void ShellRun::serve_report_page(std::string_view script) {
  server_.on("GET", "/app/velto", test::Reply::text(200, "text/html", report_page(script)));
}

void ShellRun::add_program(const std::string& name, const std::string& program) {
  // Throws when the name is already taken, as "reg" is from the constructor on.
  fs::create_symlink(program, root_ + "/bin/" + name);
}

void ShellRun::set_installer_language(const std::string& data) {
  // The file is named after the key, with underscores for backslashes. Opening it truncates, so a
  // later call replaces the earlier value.
  std::ofstream(root_ + "/keys/HKCU_Software_zelvi_Zelvi-velto")
      << "\r\nHKEY_CURRENT_USER\\Software\\zelvi\\Zelvi-velto\r\n    Installer Language    REG_SZ    " << data
      << "\r\n\r\n";
}

std::vector<std::string> ShellRun::environment() const {
  // A run without a Secret Service of its own must not reach the desktop's session bus (nor have one
  // started for its display): the program then meets no vault at all.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An empty bus address counts as unset. Empty LC_ALL and LC_MESSAGES leave the locale to LANG.
  return {
      "DBUS_SESSION_BUS_ADDRESS=" + std::string(bus && *bus ? bus : "unix:path=/nonexistent/zv-e2e-no-bus"),
      "DISPLAY=" + x_.display(),
      "HOME=" + root_ + "/home",
      "XDG_RUNTIME_DIR=" + root_ + "/runtime",
      "XDG_CONFIG_HOME=" + root_ + "/home/.config",
      "XDG_DATA_HOME=" + root_ + "/home/.local/share",
      "XDG_CACHE_HOME=" + root_ + "/home/.cache",
      "PATH=" + root_ + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
      "ZV_REG_LOG=" + root_ + "/reg.log",
      "ZV_REG_DIR=" + root_ + "/keys",
      // The server's own certificate (its chain), so that frames and requests that are not top-level
      // loads are trusted from the start too.
      "ZV_E2E_CA_FILE=" + server_.cert_pem_path(),
      "ZELVI_SIGNIN_DIR=" + root_ + "/signin",
      "LANG=en_US.UTF-8",
      "LANGUAGE=",
      "LC_ALL=",
      "LC_MESSAGES=",
      "NO_AT_BRIDGE=1",
      "GSETTINGS_BACKEND=memory",
  };
}

bool ShellRun::start(const std::vector<std::string>& arguments, const std::vector<std::string>& env) {
  if (x_.display().empty()) return false;
  std::vector<std::string> argv{ZV_E2E_SHELL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> full_env = environment();
  full_env.insert(full_env.end(), env.begin(), env.end());
  shell_ = spawn_with_env(argv, full_env, root_ + "/shell.log");
  return shell_ > 0;
}

bool ShellRun::start_without_output(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& env) {
  if (x_.display().empty()) return false;
  // The shell closes both streams and becomes the program, so the pid is the program's.
  std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >&- 2>&-", ZV_E2E_SHELL};
  // sh takes the word after the command string as $0, here the program, and these as "$@", so an
  // argument with spaces stays whole.
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> full_env = environment();
  full_env.insert(full_env.end(), env.begin(), env.end());
  shell_ = spawn_with_env(argv, full_env, "/dev/null");
  return shell_ > 0;
}

pid_t ShellRun::start_instance(const std::string& name, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& env) {
  std::vector<std::string> argv{ZV_E2E_SHELL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> full_env = environment();
  full_env.insert(full_env.end(), env.begin(), env.end());
  // The name "shell" would share the main program's log file.
  const pid_t pid = spawn_with_env(argv, full_env, root_ + "/" + name + ".log");
  if (pid > 0) instances_.push_back(pid);
  return pid;
}

int ShellRun::run_to_end(const std::string& name, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& env) {
  const pid_t pid = start_instance(name, arguments, env);
  if (pid <= 0) return -1;
  // This method reaps the process itself; a pid left in the list could belong to another process
  // by the time the destructor stops it.
  std::erase(instances_, pid);
  // 600 polls of 100 ms make the minute. Exit code 3 returns 3, while death by a signal returns
  // -1.
  for (int i = 0; i < 600; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop_child(pid);
  return -1;
}

std::string ShellRun::log_of(const std::string& name) const {
  std::ifstream in(root_ + "/" + name + ".log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// This reaps a program that has ended and discards its status, so call wait_for_exit() first where
// the exit code matters.
bool ShellRun::running() const { return shell_ > 0 && ::waitpid(shell_, nullptr, WNOHANG) == 0; }

int ShellRun::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (shell_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(shell_, &status, WNOHANG) == shell_) {
      // The pid is reaped, so stop() must not use it again. After a timeout shell_ stays set and
      // the program can still be stopped.
      shell_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void ShellRun::stop() {
  stop_child(shell_);
  shell_ = -1;
}

std::vector<nlohmann::json> ShellRun::reports(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<nlohmann::json> out;
  for (;;) {
    // Each pass rebuilds the list from all requests; without clearing, reports would repeat.
    out.clear();
    for (const auto& request : server_.requests())
      if (request.method == "POST" && request.path == "/report")
        out.push_back(nlohmann::json::parse(request.body, nullptr, false));
    // A count of 0 returns after one pass with whatever has arrived. The result may exceed
    // `count`, or fall short of it at the deadline. Bodies that are not JSON count too, as
    // discarded values, because parsing does not throw here.
    if (out.size() >= count || std::chrono::steady_clock::now() >= deadline) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string ShellRun::log() const {
  std::ifstream in(root_ + "/shell.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ShellRun::artifact_path(const std::string& name) const {
  return std::string(ZV_E2E_ARTIFACTS) + "/" + name;
}

}  // namespace zv::e2e
