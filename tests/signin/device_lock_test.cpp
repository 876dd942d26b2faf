// The device lock, within one process and across real processes.
#include "shared-signin/src/device_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signout_marker.h"
#include "tests/signin/child_process.h"
#include "tests/signin/temp_dir.h"

namespace zv::signin {
namespace {

using namespace std::chrono_literals;
using testing::fork_child;
using testing::TempDir;
using testing::wait_child;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Sets a file's last-write time `offset` away from now.
void set_age(const std::filesystem::path& path, std::chrono::seconds offset_into_past) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= offset_into_past.count();
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void make_lock_file(const std::filesystem::path& path, std::chrono::seconds age) {
  std::ofstream(path) << "999999\n";
  set_age(path, age);
}

bool is_busy(const std::expected<DeviceLock, LockError>& r) {
  return !r && r.error().kind == LockError::Kind::Busy;
}

TEST(DeviceLock, CreatesDirectoryWritesPidAndReleases) {
  TempDir tmp;
  const auto dir = tmp / "a/b/c";
  auto lock = acquire_device_lock(dir, 3s);
  ASSERT_TRUE(lock) << lock.error().text;
  const auto file = dir / "device.lock";
  EXPECT_EQ(lock->path(), file);
  EXPECT_TRUE(lock->armed());
  EXPECT_EQ(read_file(file), std::to_string(::getpid()) + "\n");

  release_device_lock(*lock);
  EXPECT_FALSE(lock->armed());
  EXPECT_FALSE(std::filesystem::exists(file));

  // A second release, or dropping it afterwards, touches nothing, not even a new holder's file.
  auto next = acquire_device_lock(dir, 0ms);
  ASSERT_TRUE(next);
  release_device_lock(*lock);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(DeviceLock, DroppingReleases) {
  TempDir tmp;
  {
    auto lock = acquire_device_lock(tmp.path(), 0ms);
    ASSERT_TRUE(lock);
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "device.lock"));
  {
    auto lock = acquire_device_lock(tmp.path(), 0ms);
    ASSERT_TRUE(lock);
    DeviceLock moved = std::move(*lock);
    EXPECT_FALSE(lock->armed());
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "device.lock"));
}

TEST(DeviceLock, NotReentrantWithinTheProcess) {
  TempDir tmp;
  auto first = acquire_device_lock(tmp.path(), 0ms);
  ASSERT_TRUE(first);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(is_busy(acquire_device_lock(tmp.path(), 300ms)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_TRUE(is_busy(acquire_device_lock(tmp.path(), 0ms)));  // one attempt, no wait
}

TEST(DeviceLock, StalenessByLastWriteTime) {
  TempDir tmp;
  const auto file = tmp / "device.lock";
  struct Case {
    const char* name;
    std::chrono::seconds age;  // negative: in the future
    bool taken;
  };
  for (const Case& c : {Case{"21 s old: stale", 21s, true}, Case{"1 hour old", 3600s, true},
                        Case{"5 s old: fresh", 5s, false}, Case{"in the future", -60s, false},
                        Case{"far in the future", -86400s, false}}) {
    SCOPED_TRACE(c.name);
    make_lock_file(file, c.age);
    const auto start = std::chrono::steady_clock::now();
    auto lock = acquire_device_lock(tmp.path(), c.taken ? 3s : 200ms);
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.taken) {
      ASSERT_TRUE(lock);
      EXPECT_LT(took, 1s);  // taken at once, not after a poll
      EXPECT_EQ(read_file(file), std::to_string(::getpid()) + "\n");
    } else {
      EXPECT_TRUE(is_busy(lock));
      EXPECT_EQ(read_file(file), "999999\n");
    }
    lock = std::unexpected(LockError{});
    std::filesystem::remove(file);
  }
}

TEST(DeviceLock, FileSystemErrorsAreIo) {
  TempDir tmp;
  std::ofstream(tmp / "plain-file") << "x";
  auto under_file = acquire_device_lock(tmp / "plain-file/sub", 3s);
  ASSERT_FALSE(under_file);
  EXPECT_EQ(under_file.error().kind, LockError::Kind::Io);
  EXPECT_FALSE(under_file.error().text.empty());

  if (::geteuid() != 0) {  // root may write anywhere
    const auto locked = tmp / "read-only";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    auto denied = acquire_device_lock(locked, 3s);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().kind, LockError::Kind::Io);
  }
}

TEST(DeviceLock, ReleaseAfterTakeoverLeavesTheNewHoldersFile) {
  TempDir tmp;
  const auto file = tmp / "device.lock";
  auto slow = acquire_device_lock(tmp.path(), 0ms);
  ASSERT_TRUE(slow);
  set_age(file, 25s);  // the slow holder has kept it past the stale limit
  auto taker = acquire_device_lock(tmp.path(), 0ms);
  ASSERT_TRUE(taker);
  release_device_lock(*slow);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(is_busy(acquire_device_lock(tmp.path(), 0ms)));
  release_device_lock(*taker);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DeviceLockAcrossProcesses, WaitsForAnotherProcessAndGivesUp) {
  TempDir tmp;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = fork_child([&] {
    auto lock = acquire_device_lock(tmp.path(), 0ms);
    if (!lock) return 1;
    [[maybe_unused]] auto w = ::write(ready[1], "x", 1);
    std::this_thread::sleep_for(800ms);
    return 0;  // dropping the lock releases it
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_TRUE(is_busy(acquire_device_lock(tmp.path(), 100ms)));
  auto lock = acquire_device_lock(tmp.path(), 5s);  // the child lets go after 0.8 s
  EXPECT_TRUE(lock);
  EXPECT_EQ(wait_child(child), 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(DeviceLockAcrossProcesses, AbandonedLockOfADeadProcessIsTakenOverWhenStale) {
  TempDir tmp;
  const pid_t child = fork_child([&] {
    auto lock = acquire_device_lock(tmp.path(), 0ms);
    if (!lock) return 1;
    ::_exit(0);  // dies holding it: the file stays
  });
  ASSERT_EQ(wait_child(child), 0);
  ASSERT_TRUE(std::filesystem::exists(tmp / "device.lock"));
  EXPECT_TRUE(is_busy(acquire_device_lock(tmp.path(), 0ms)));
  set_age(tmp / "device.lock", 30s);
  EXPECT_TRUE(acquire_device_lock(tmp.path(), 0ms));
}

// Holds the lock for `hold` while checking, with an exclusive sentinel file, that no other holder is in.
int hold_alone(const std::filesystem::path& sentinel, std::chrono::milliseconds hold) {
  const int fd = ::open(sentinel.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return 10;  // someone else holds the lock at the same time
  ::close(fd);
  std::this_thread::sleep_for(hold);
  return ::unlink(sentinel.c_str()) == 0 ? 0 : 11;
}

TEST(DeviceLockAcrossProcesses, StaleTakeoverHasExactlyOneWinner) {
  for (int round = 0; round < 5; ++round) {
    TempDir tmp;
    make_lock_file(tmp / "device.lock", 60s);
    testing::StartGate gate;
    std::vector<pid_t> children;
    for (int i = 0; i < 16; ++i) {
      children.push_back(fork_child([&] {
        gate.wait();
        auto lock = acquire_device_lock(tmp.path(), 0ms);
        if (!lock) return lock.error().kind == LockError::Kind::Busy ? 2 : 3;
        return hold_alone(tmp / "sentinel", 300ms);
      }));
    }
    gate.open();
    int winners = 0;
    for (const pid_t child : children) {
      const int code = wait_child(child);
      EXPECT_TRUE(code == 0 || code == 2) << "child exit " << code;
      winners += code == 0;
    }
    EXPECT_EQ(winners, 1) << "round " << round;
  }
}

TEST(DeviceLockReliability, ThirtyTwoProcessesFiftyTimesEachNeverOverlap) {
  TempDir tmp;
  testing::StartGate gate;
  std::vector<pid_t> children;
  for (int i = 0; i < 32; ++i) {
    children.push_back(fork_child(
        [&] {
          gate.wait();
          for (int n = 0; n < 50; ++n) {
            auto lock = acquire_device_lock(tmp.path(), 60s);
            if (!lock) return 20;
            if (const int code = hold_alone(tmp / "sentinel", 0ms); code != 0) return code;
          }
          return 0;
        },
        170));
  }
  gate.open();
  for (const pid_t child : children) EXPECT_EQ(wait_child(child, 180s), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp / "device.lock"));
}

}  // namespace
}  // namespace zv::signin

namespace zv::signin {
namespace {

TEST(DeviceLockReliability, ThirtyTwoSimultaneousSignoutStampsAreDistinctAndTheMarkerEndsAtTheGreatest) {
  TempDir tmp;
  const auto dir = tmp / "signin";
  // A marker ahead of the clock makes every stamp come from the previous value, not the time.
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  ASSERT_TRUE(write_signed_out_at(dir, now_ms() + 3'600'000));
  testing::StartGate gate;
  int stamps[2];
  ASSERT_EQ(::pipe(stamps), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 32; ++i) {
    children.push_back(fork_child([&] {
      gate.wait();
      auto lock = acquire_device_lock(dir, 60s);
      if (!lock) return 1;
      const std::int64_t stamp = stamp_signout_marker(dir);
      return ::write(stamps[1], &stamp, sizeof stamp) == sizeof stamp ? 0 : 2;
    }));
  }
  gate.open();
  for (const pid_t child : children) EXPECT_EQ(wait_child(child), 0);
  ::close(stamps[1]);
  std::set<std::int64_t> seen;
  std::int64_t stamp;
  while (::read(stamps[0], &stamp, sizeof stamp) == sizeof stamp) seen.insert(stamp);
  ::close(stamps[0]);
  EXPECT_EQ(seen.size(), 32u);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(read_signed_out_at(dir), *seen.rbegin());
  EXPECT_EQ(*seen.rbegin() - *seen.begin(), 31);
}

}  // namespace
}  // namespace zv::signin
