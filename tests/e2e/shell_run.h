#pragma once
// One run of the real program in a private X session against the loopback mock platform: a fresh home,
// a fresh runtime directory, the test's certificate authority trusted, the recording `reg` stand-in on
// PATH, and the pages' reports collected by the server.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/x_session.h"
#include "tests/support/https_server.h"

namespace zv::e2e {

class ShellRun {
 public:
  ShellRun();
  ~ShellRun();

  test::HttpsServer& server() { return server_; }
  XSession& x() { return x_; }
  // "https://app.zelvi.localhost" + path: the mock platform serves the default https port, as the
  // platform does, since the access table's remote patterns admit only that port.
  std::string app_url(std::string_view path) const;
  // Serves report_page(script) as the panel's page, "/app/velto".
  void serve_report_page(std::string_view script = "");

  // Puts `program` on the program's PATH under `name`, ahead of the system's programs.
  void add_program(const std::string& name, const std::string& program);
  // What `reg query` answers for the shell's installer-language key.
  void set_installer_language(const std::string& data);
  // Starts the program with these arguments and extra environment entries ("NAME=value").
  bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& env = {});
  // As start(), but the program gets no standard output and no standard error at all (both closed), as
  // from a launcher that hands it none; log() then stays empty.
  bool start_without_output(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& env = {});
  void stop();
  bool running() const;
  // Waits up to `timeout` for the program to end by itself: its exit code, or -1 when it did not exit
  // normally or in time.
  int wait_for_exit(std::chrono::milliseconds timeout);
  pid_t pid() const { return shell_; }

  // A further instance of the program in the same environment (entries of `env` laid over it), its
  // output in log_of(name); stopped with the run at the latest.
  pid_t start_instance(const std::string& name, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& env = {});
  // Runs the program in the same environment until it ends (a sign-in switch); its exit status, or -1
  // when it did not end within a minute. Its output is in log_of(name).
  int run_to_end(const std::string& name, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& env = {});
  std::string log_of(const std::string& name) const;
  // The program's sign-in directory (ZELVI_SIGNIN_DIR), shared by every instance of the run.
  std::string signin_dir() const { return root_ + "/signin"; }

  // The JSON bodies that pages POSTed to /report, in order of arrival; waits until `count` arrived.
  std::vector<nlohmann::json> reports(std::size_t count, std::chrono::milliseconds timeout);
  std::string log() const;
  std::string artifact_path(const std::string& name) const;
  // The directory first on the program's PATH (where the `reg` stand-in lives), for further stand-ins.
  std::string bin_dir() const { return root_ + "/bin"; }
  // The run's HOME; its data directory (XDG_DATA_HOME) is home() + "/.local/share".
  std::string home() const { return root_ + "/home"; }

 private:
  std::vector<std::string> environment() const;

  std::string root_;
  test::HttpsServer server_{443};
  XSession x_;
  pid_t shell_ = -1;
  std::vector<pid_t> instances_;
};

// A page that reports what it sees before its own scripts run, then runs `script` (which may call
// report(obj) itself).
std::string report_page(std::string_view script = "");

}  // namespace zv::e2e
