// Start-up of the shell against a bare WebKitGTK window program, both loading the same page of a
// loopback HTTPS server in a private X session: the time from starting the process to the page's load
// event (the page reports it to the server), and the peak resident memory of the process and its web
// processes at that moment. Prints the medians and their ratios.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/x_session.h"
#include "tests/support/https_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Parent pid and VmHWM (kB) of every process.
std::map<pid_t, std::pair<pid_t, long>> processes() {
  std::map<pid_t, std::pair<pid_t, long>> out;
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = ::readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    pid_t parent = 0;
    long hwm = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("PPid:")) parent = std::atoi(line.c_str() + 5);
      if (line.starts_with("VmHWM:")) hwm = std::atol(line.c_str() + 6);
    }
    out[pid] = {parent, hwm};
  }
  ::closedir(proc);
  return out;
}

long tree_peak_kib(pid_t root) {
  const auto all = processes();
  long total = 0;
  for (const auto& [pid, info] : all) {
    for (pid_t p = pid; p > 1;) {
      if (p == root) {
        total += info.second;
        break;
      }
      const auto it = all.find(p);
      if (it == all.end()) break;
      p = it->second.first;
    }
  }
  return total;
}

struct Sample {
  double ms = 0;
  long kib = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  zv::test::HttpsServer server;
  server.on("GET", "/app/velto",
            zv::test::Reply::text(200, "text/html",
                                  "<!doctype html><html><body><h1>page</h1><script>"
                                  "addEventListener('load', () => fetch('/loaded', {method: 'POST'}));"
                                  "</script></body></html>"));
  server.on("POST", "/loaded", zv::test::Reply::json(204, ""));
  zv::e2e::XSession x;
  if (x.display().empty()) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const std::string page = "https://app.zelvi.localhost:" + std::to_string(server.port()) + "/app/velto";
  const std::string home =
      std::filesystem::temp_directory_path() / ("zv-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home + "/.cache");

  const std::vector<std::string> env{
      "DISPLAY=" + x.display(), "HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache",
      "XDG_DATA_HOME=" + home + "/.local/share",
      // Both programs are given the server's own certificate, so that neither first fails the TLS check
      // and then retries with the certificate allowed.
      "ZV_E2E_CA_FILE=" + server.cert_pem_path(), "ZELVI_SHARED_SIGNIN=0", "NO_AT_BRIDGE=1",
      "PATH=/nonexistent:/usr/bin:/bin", "WEBKIT_DISABLE_DMABUF_RENDERER=1",
      "WEBKIT_DISABLE_COMPOSITING_MODE=1"};

  const auto measure = [&](const std::vector<std::string>& argv) -> std::optional<Sample> {
    const std::size_t before = server.request_count();
    const auto start = Clock::now();
    const pid_t pid = zv::e2e::spawn_with_env(argv, env, "/dev/null");
    std::optional<Sample> sample;
    while (Clock::now() - start < 60s) {
      bool loaded = false;
      const auto requests = server.requests();
      for (std::size_t i = before; i < requests.size(); ++i) loaded = loaded || requests[i].path == "/loaded";
      if (loaded) {
        sample = Sample{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0};
        std::this_thread::sleep_for(300ms);  // let the first paint settle before reading the peak
        sample->kib = tree_peak_kib(pid);
        break;
      }
      std::this_thread::sleep_for(2ms);
    }
    zv::e2e::stop_child(pid);
    return sample;
  };

  const std::vector<std::string> shell_argv{ZV_BENCH_SHELL, page};
  const std::vector<std::string> bare_argv{ZV_BENCH_BARE, page, server.cert_pem_path()};
  // One pair first to warm the caches both programs share (libraries, fonts, the web process), then
  // pairs whose order alternates, so neither program always runs on caches the other just warmed.
  if (!measure(shell_argv) || !measure(bare_argv)) {
    std::fprintf(stderr, "a run did not load its page\n");
    return 1;
  }
  std::vector<double> shell_ms, bare_ms, shell_kib, bare_kib;
  for (int round = 0; round < rounds; ++round) {
    std::optional<Sample> shell, bare;
    if (round % 2 == 0) {
      shell = measure(shell_argv);
      bare = measure(bare_argv);
    } else {
      bare = measure(bare_argv);
      shell = measure(shell_argv);
    }
    if (!shell || !bare) {
      std::fprintf(stderr, "a run did not load its page\n");
      return 1;
    }
    shell_ms.push_back(shell->ms);
    bare_ms.push_back(bare->ms);
    shell_kib.push_back(shell->kib);
    bare_kib.push_back(bare->kib);
  }
  std::filesystem::remove_all(home);
  const double t_shell = median(shell_ms), t_bare = median(bare_ms);
  const double m_shell = median(shell_kib) / 1024, m_bare = median(bare_kib) / 1024;
  std::printf(
      "startup to load-finished: shell %.0f ms, bare WebKitGTK window %.0f ms, ratio %.2f (median of %d)\n",
      t_shell, t_bare, t_shell / t_bare, rounds);
  std::printf("peak RSS (process and its web processes): shell %.1f MiB, bare %.1f MiB, ratio %.2f\n",
              m_shell, m_bare, m_shell / m_bare);
  return 0;
}
