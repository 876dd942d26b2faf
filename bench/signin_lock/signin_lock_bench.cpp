// Uncontended take-and-release of the device lock per second, against the bare cost of the file-system
// operations it is made of: an exclusive create, a close and an unlink of the same file. Both run in the
// same directory in alternating rounds; the best round of each is compared, and the ratio is printed.
// A second line compares with the bare operations plus the write of the holder's process id.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shared-signin/src/device_lock.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kIterations = 20000;
constexpr int kRounds = 7;

double bare_round(const std::filesystem::path& file) {
  const auto start = Clock::now();
  for (int i = 0; i < kIterations; ++i) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
    ::unlink(file.c_str());
  }
  return kIterations / std::chrono::duration<double>(Clock::now() - start).count();
}

// The same with the holder's process id written into the file, which the lock's content requires.
double bare_with_pid_round(const std::filesystem::path& file) {
  const std::string content = std::to_string(::getpid()) + "\n";
  const auto start = Clock::now();
  for (int i = 0; i < kIterations; ++i) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) < 0) std::abort();
    ::close(fd);
    ::unlink(file.c_str());
  }
  return kIterations / std::chrono::duration<double>(Clock::now() - start).count();
}

double lock_round(const std::filesystem::path& dir) {
  const auto start = Clock::now();
  for (int i = 0; i < kIterations; ++i) {
    auto lock = zv::signin::acquire_device_lock(dir, std::chrono::milliseconds(0));
    if (!lock) std::abort();
  }  // dropped: released
  return kIterations / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zv-signin-lock-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;
  double bare = 0, bare_with_pid = 0, lock = 0;
  for (int round = 0; round < kRounds; ++round) {
    bare = std::max(bare, bare_round(dir / "bare.lock"));
    bare_with_pid = std::max(bare_with_pid, bare_with_pid_round(dir / "bare.lock"));
    lock = std::max(lock, lock_round(dir));
  }
  std::filesystem::remove_all(dir);
  std::printf(
      "signin_lock: device lock take+release %.0f/s, bare O_CREAT|O_EXCL create+close+unlink %.0f/s, "
      "ratio %.2f (target >= 0.90)\n",
      lock, bare, lock / bare);
  std::printf("signin_lock: against create+write pid+close+unlink %.0f/s, ratio %.2f\n", bare_with_pid,
              lock / bare_with_pid);
  return 0;
}
