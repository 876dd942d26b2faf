#include "shared-signin/src/device_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/private_dir.h"
#include "shared-signin/src/signin_dir.h"

namespace zv::signin {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollInterval = 40ms;
// 20 s in file-time units (100 ns); exactly 20 s is still fresh.
constexpr std::int64_t kStaleAfter = 200'000'000;

std::int64_t modified_file_time(const struct stat& st) noexcept {
  return kUnixEpochFileTime + static_cast<std::int64_t>(st.st_mtim.tv_sec) * 10'000'000 +
         st.st_mtim.tv_nsec / 100;
}

bool same_file(const struct stat& a, dev_t device, ino_t inode) noexcept {
  return a.st_dev == device && a.st_ino == inode;
}

int create_exclusive(const std::filesystem::path& path) noexcept {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void write_pid(int fd) noexcept {
  char content[24];
  char* end = std::to_chars(content, content + sizeof content - 1, ::getpid()).ptr;
  *end++ = '\n';
  // The content is informational: a short or failed write leaves the lock held all the same.
  [[maybe_unused]] const auto written = ::write(fd, content, static_cast<std::size_t>(end - content));
}

bool is_stale(const struct stat& st) noexcept {
  const std::int64_t written = modified_file_time(st);
  const std::int64_t now = now_file_time();
  return written <= now && now - written > kStaleAfter;
}

// A descriptor of the lock file `seen` (found by lstat) that flock works on, opened without following a
// symlink and without blocking on a FIFO; -1 when that is not possible. A lock file that its holder left
// without read permission (a strict umask, or another application's 0200 file) is opened for writing, and
// one of ours without any permission gets it back first, on that very inode.
int open_for_takeover(const std::filesystem::path& path, const struct stat& seen) noexcept {
  for (const int access : {O_RDONLY, O_WRONLY}) {
    const int fd = ::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EACCES) return -1;
  }
  if (seen.st_uid != ::geteuid()) return -1;
  const int inode = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (inode < 0) return -1;
  int fd = -1;
  struct stat held {};
  if (::fstat(inode, &held) == 0 && S_ISREG(held.st_mode) && same_file(held, seen.st_dev, seen.st_ino)) {
    const std::string self = "/proc/self/fd/" + std::to_string(inode);
    if (::chmod(self.c_str(), 0600) == 0) fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ::close(inode);
  return fd;
}

// Deletes the lock file when it is stale, judged by its last-write time as lstat reports it, so that a
// lock file nobody may read is judged too. Only a regular file is ever taken over. Several takers may find
// the same stale file at once: each deletes it only while holding an flock on that very inode and after
// checking that the path still names it, so exactly one of them deletes it and none deletes the fresh
// file another taker has made meanwhile. Returns true when the stale file is gone (deleted here or by
// someone else), so the caller tries again at once.
bool take_over_if_stale(const std::filesystem::path& path) noexcept {
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) != 0) return false;  // vanished in between: treated as fresh
  if (!S_ISREG(seen.st_mode) || !is_stale(seen)) return false;
  const int fd = open_for_takeover(path, seen);
  if (fd < 0) return false;  // waits out the time-out
  bool gone = false;
  struct stat held {};
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && is_stale(held) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat current {};
    if (::lstat(path.c_str(), &current) != 0 || !same_file(current, held.st_dev, held.st_ino)) {
      gone = true;  // another taker removed it first
    } else {
      gone = ::unlink(path.c_str()) == 0;  // one that cannot be deleted waits out the time-out
    }
  }
  ::close(fd);  // also drops the flock
  return gone;
}

}  // namespace

DeviceLock::DeviceLock(std::filesystem::path path, int fd, dev_t device, ino_t inode) noexcept
    : path_(std::move(path)), armed_(true), fd_(fd), device_(device), inode_(inode) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      armed_(std::exchange(other.armed_, false)),
      fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    armed_ = std::exchange(other.armed_, false);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& directory,
                                                         std::chrono::milliseconds timeout) {
  // Nothing is created or taken in a directory that another user could have prepared.
  if (auto usable = make_private_dir(directory); !usable) {
    return std::unexpected(LockError{LockError::Kind::Io, std::move(usable.error())});
  }
  auto path = directory / kDeviceLockName;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int fd = create_exclusive(path);
    if (fd >= 0) {
      write_pid(fd);
      struct stat st {};
      ::fstat(fd, &st);
      return DeviceLock(std::move(path), fd, st.st_dev, st.st_ino);
    }
    const int error = errno;
    if (error != EEXIST) {
      return std::unexpected(LockError{LockError::Kind::Io, std::strerror(error)});
    }
    if (take_over_if_stale(path)) continue;
    if (std::chrono::steady_clock::now() - start >= timeout) {
      return std::unexpected(LockError{LockError::Kind::Busy, {}});
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

void release_device_lock(DeviceLock& lock) noexcept {
  if (!lock.armed_) return;
  lock.armed_ = false;
  // A taker deletes a stale lock only while holding the flock of its inode; holding it here too means
  // that between our check and our unlink nobody can replace the file.
  int locked;
  do {
    locked = ::flock(lock.fd_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    struct stat current {};
    if (::lstat(lock.path_.c_str(), &current) == 0 && same_file(current, lock.device_, lock.inode_)) {
      ::unlink(lock.path_.c_str());
    }
  }
  ::close(lock.fd_);
  lock.fd_ = -1;
}

}  // namespace zv::signin
