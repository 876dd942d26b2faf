#pragma once
// The device lock: a file "device.lock" in the sign-in directory whose existence means that one of the
// platform's desktop applications is changing the shared sign-in. Its content is the holder's process id
// and a line feed, for people only. A lock file last written more than 20 s ago is stale and may be taken
// over by anyone who wants the lock.
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace zv::signin {

struct LockError {
  enum class Kind {
    Busy,  // a fresh lock file stayed in place until the time-out ran out
    Io,    // the directory or the lock file could not be created, or the directory is not this user's
           // alone (private_dir.h); `text` says why
  };
  Kind kind;
  std::string text;
};

// The held lock. Dropping it releases it.
class DeviceLock {
 public:
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::filesystem::path& path() const noexcept { return path_; }
  bool armed() const noexcept { return armed_; }

 private:
  friend std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path&,
                                                                  std::chrono::milliseconds);
  friend void release_device_lock(DeviceLock&) noexcept;
  DeviceLock(std::filesystem::path path, int fd, dev_t device, ino_t inode) noexcept;

  std::filesystem::path path_;
  bool armed_ = false;
  // The file stays open while the lock is held, so its inode number cannot be reused by another file and
  // identifies our lock file with certainty at release.
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Takes the lock in `directory` (created 0700 with its parents when missing), polling every 40 ms until
// `timeout` has run out. A time-out of zero makes exactly one attempt. A directory that is not a real
// directory of this user's alone is refused with Io before anything is created in it.
std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& directory,
                                                         std::chrono::milliseconds timeout);

// Deletes the lock file if it is still ours and disarms the lock; a second release does nothing. After a
// takeover by another holder, that holder's file is left in place.
void release_device_lock(DeviceLock& lock) noexcept;

}  // namespace zv::signin
