// The sign-in directory where another local user can reach it: a name in the temporary directory that
// anyone can compute and create first, and files in it that are not what they seem. The hostile objects
// are made by a real second account (uid 65534), so these cases need root; the victim is this process.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signout_marker.h"
#include "tests/signin/child_process.h"
#include "tests/signin/temp_dir.h"

namespace zv::signin {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

constexpr uid_t kOtherUser = 65534;  // nobody

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs `body` in a child process as uid and gid 65534 with no supplementary groups; its result is the
// child's exit code. Only root can do this.
int as_other_user(const std::function<int()>& body) {
  return testing::wait_child(testing::fork_child(
                                 [&] {
                                   if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 ||
                                       ::setuid(kOtherUser) != 0)
                                     return 99;
                                   return body();
                                 },
                                 20),
                             30s);
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void set_age(const std::filesystem::path& path, std::chrono::seconds age) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= age.count();
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(SigninDirSafety, DirectoriesAreCreatedPrivate) {
  TempDir tmp;
  const mode_t old_mask = ::umask(022);
  {
    auto lock = acquire_device_lock(tmp / "a/b", 0ms);
    ASSERT_TRUE(lock) << lock.error().text;
  }
  stamp_signout_marker(tmp / "c");
  ::umask(old_mask);
  for (const char* made : {"a", "a/b", "c"}) EXPECT_EQ(mode_of(tmp / made), 0700u) << made;
  EXPECT_GT(read_signed_out_at(tmp / "c"), 0);
}

// The directory of the sign-in name, as another user may have prepared it in a directory open to all.
TEST(SigninDirSafety, DirectoryPreparedByAnotherUserIsNeverUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  TempDir open_to_all;  // stands for /tmp
  ASSERT_EQ(::chmod(open_to_all.path().c_str(), 01777), 0);
  TempDir victim;  // the victim's own files, out of the other user's reach
  const auto victim_file = victim / "precious";
  std::ofstream(victim_file) << "keep me\n";

  struct Case {
    const char* name;
    bool made_by_victim_open_to_all;  // the victim's own directory, but writable by others
    std::function<int(const std::filesystem::path&)> prepare;  // run as the other user
  };
  const std::string target = victim_file.string();
  const std::vector<Case> cases = {
      {"their directory, open to all, marker a symlink to the victim's file", false,
       [&](const auto& d) {
         return ::mkdir(d.c_str(), 0777) || ::chmod(d.c_str(), 0777) ||
                ::symlink(target.c_str(), (d / "signed-out-at").c_str());
       }},
      {"their directory, private to them", false, [](const auto& d) { return ::mkdir(d.c_str(), 0700); }},
      {"their directory with a FIFO as marker", false,
       [](const auto& d) {
         return ::mkdir(d.c_str(), 0755) || ::mkfifo((d / "signed-out-at").c_str(), 0666) ||
                ::mkfifo((d / "device.lock").c_str(), 0666);
       }},
      {"their symlink to a directory of the victim", false,
       [&](const auto& d) { return ::symlink(victim.path().c_str(), d.c_str()); }},
      {"the victim's directory open to all, where they planted a symlink", true,
       [&](const auto& d) { return ::symlink(target.c_str(), (d / "signed-out-at").c_str()); }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = open_to_all / ("zelvi-signin-" + std::to_string(index++));
    if (c.made_by_victim_open_to_all) {
      ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    }
    ASSERT_EQ(as_other_user([&] { return c.prepare(dir) == 0 ? 0 : 1; }), 0);
    std::vector<std::string> before;
    if (std::filesystem::is_directory(dir)) {
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        before.push_back(entry.path().string());
    }

    // The victim's operations, in a child so that a hang on a FIFO shows as a failure: each code names
    // the step that used the directory.
    const int code = testing::wait_child(testing::fork_child(
                                             [&] {
                                               const auto lock = acquire_device_lock(dir, 0ms);
                                               if (lock || lock.error().kind != LockError::Kind::Io) return 1;
                                               if (read_signed_out_at(dir) != 0) return 2;
                                               if (write_signed_out_at(dir, 7)) return 3;
                                               stamp_signout_marker(dir);
                                               return 0;
                                             },
                                             10),
                                         15s);
    EXPECT_EQ(code, 0) << (code == -SIGALRM ? "hung" : "a step used the directory");
    EXPECT_EQ(read_file(victim_file), "keep me\n");
    EXPECT_FALSE(std::filesystem::exists(victim / "signed-out-at"));
    EXPECT_FALSE(std::filesystem::exists(victim / "device.lock"));
    std::vector<std::string> after;
    if (std::filesystem::is_directory(dir)) {
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        after.push_back(entry.path().string());
    }
    EXPECT_EQ(after, before);  // nothing created or removed
  }
}

// In the user's own directory, a marker or lock that is not a regular file is never followed, never
// waited on and never written.
TEST(SigninDirSafety, MarkerAndLockThatAreNotRegularFiles) {
  TempDir dir;
  TempDir elsewhere;
  const auto outside = elsewhere / "outside";
  std::ofstream(outside) << "42\n";
  const auto marker = dir / "signed-out-at";
  const auto lock_file = dir / "device.lock";

  struct Case {
    const char* name;
    std::function<int()> make;
  };
  const std::vector<Case> cases = {
      {"FIFOs", [&] { return ::mkfifo(marker.c_str(), 0600) || ::mkfifo(lock_file.c_str(), 0600); }},
      {"symlinks to a file",
       [&] {
         return ::symlink(outside.c_str(), marker.c_str()) || ::symlink(outside.c_str(), lock_file.c_str());
       }},
      {"directories", [&] { return ::mkdir(marker.c_str(), 0700) || ::mkdir(lock_file.c_str(), 0700); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.make(), 0);
    set_age(lock_file, 60s);  // stale by its time, but no regular file is ever taken over
    const int code = testing::wait_child(testing::fork_child(
                                             [&] {
                                               if (read_signed_out_at(dir.path()) != 0) return 1;
                                               if (write_signed_out_at(dir.path(), 7)) return 2;
                                               stamp_signout_marker(dir.path());
                                               const auto lock = acquire_device_lock(dir.path(), 100ms);
                                               if (lock || lock.error().kind != LockError::Kind::Busy)
                                                 return 3;
                                               return 0;
                                             },
                                             10),
                                         15s);
    EXPECT_EQ(code, 0) << (code == -SIGALRM ? "hung" : "a step used the file");
    EXPECT_EQ(read_file(outside), "42\n");
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(marker)));
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(lock_file)));
    std::filesystem::remove(marker);
    std::filesystem::remove(lock_file);
  }
}

// A stale lock file that its holder left without read permission is judged by its last-write time and
// taken over like any other; a fresh one is not. The taker is not root here, who could read anything.
TEST(DeviceLock, StaleLockFileWithoutReadPermissionIsTakenOver) {
  TempDir tmp;
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(tmp.path().c_str(), kOtherUser, kOtherUser), 0);
  }
  struct Case {
    const char* name;
    mode_t mode;
    std::chrono::seconds age;
    bool taken;
  };
  for (const Case& c :
       {Case{"mode 000, stale", 0000, 21s, true}, Case{"mode 0200, stale", 0200, 21s, true},
        Case{"mode 000, fresh", 0000, 5s, false}, Case{"mode 0200, fresh", 0200, 5s, false}}) {
    SCOPED_TRACE(c.name);
    const auto body = [&] {
      const auto file = tmp / "device.lock";
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0 || ::write(fd, "999999\n", 7) != 7 || ::fchmod(fd, c.mode) != 0) return 10;
      ::close(fd);
      timespec times[2];
      clock_gettime(CLOCK_REALTIME, &times[0]);
      times[0].tv_sec -= c.age.count();
      times[1] = times[0];
      if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) return 11;
      if (::access(file.c_str(), R_OK) == 0) return 12;  // the taker could read it after all
      auto lock = acquire_device_lock(tmp.path(), c.taken ? 3s : 200ms);
      if (c.taken != static_cast<bool>(lock)) return 1;
      if (c.taken && read_file(file) != std::to_string(::getpid()) + "\n") return 2;
      if (!c.taken && lock.error().kind != LockError::Kind::Busy) return 3;
      lock = std::unexpected(LockError{});
      std::filesystem::remove(file);
      return 0;
    };
    EXPECT_EQ(root ? as_other_user(body) : testing::wait_child(testing::fork_child(body, 20), 30s), 0);
  }
}

}  // namespace
}  // namespace zv::signin
