// The download on real files: the slot's transitions, what a failed write leaves, and the download
// directory in a temporary directory that other users share.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "src/main/download_dir.h"
#include "src/main/update_commands.h"
#include "tests/update/update_dir.h"

namespace zv::shell {
namespace {

using testing::UpdateDirTest;

UpdateSlot::Download snapshot(UpdateSlot& slot) {
  std::lock_guard lock(slot.mutex);
  return slot.download;
}

std::string error_of(const auto& result) { return result ? std::string("(no error)") : result.error(); }

class UpdateDownload : public UpdateDirTest {};

TEST_F(UpdateDownload, BeginChunksAndBeginAgainMoveTheSlotAsTheyShould) {
  UpdateSlot slot;
  EXPECT_EQ(error_of(append_chunk(slot, "QUJD")), "no download in progress");
  EXPECT_EQ(error_of(append_chunk(slot, "QUJD!")), "bad base64");  // decoded before the slot is looked at
  EXPECT_EQ(error_of(completed_download(slot)), "no download in progress");

  const auto file = begin_download(slot, "C:\\Downloads\\Setup v2 (x64).EXE", 6);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(*file, download_dir() / "Setupv2x64.EXE");
  EXPECT_EQ(read(*file), "");
  EXPECT_EQ(std::filesystem::status(download_dir()).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(error_of(completed_download(slot)), "incomplete download");  // size 0

  struct Step {
    const char* data;
    std::expected<UpdateProgress, std::string> progress;
    std::string content;
  };
  const Step steps[] = {
      {"QUJD", UpdateProgress{3, 6, 50}, "ABC"},
      {"Q", UpdateProgress{3, 6, 50}, "ABC"},  // nothing appended, progress all the same
      {"QUJD!", std::unexpected("bad base64"), "ABC"},
      {"QQ==QUJD", UpdateProgress{4, 6, 67}, "ABCA"},
      {"QU JD\n", UpdateProgress{7, 6, 100}, "ABCAABC"},
  };
  for (const auto& step : steps) {
    const auto progress = append_chunk(slot, step.data);
    ASSERT_EQ(progress.has_value(), step.progress.has_value()) << step.data << " " << error_of(progress);
    if (progress) {
      EXPECT_EQ(progress->received, step.progress->received) << step.data;
      EXPECT_EQ(progress->total, step.progress->total) << step.data;
      EXPECT_EQ(progress->percent, step.progress->percent) << step.data;
    } else {
      EXPECT_EQ(progress.error(), step.progress.error());
    }
    EXPECT_EQ(read(*file), step.content) << step.data;
  }
  EXPECT_EQ(error_of(completed_download(slot)), "size mismatch");  // 7 received, 6 announced

  // The same name again: the file is emptied and the count starts over.
  ASSERT_TRUE(begin_download(slot, "Setupv2x64.EXE", 0));
  EXPECT_EQ(read(*file), "");
  EXPECT_EQ(snapshot(slot).received, 0u);
  EXPECT_EQ(snapshot(slot).total, 0u);
  ASSERT_TRUE(append_chunk(slot, "QUJD"));
  EXPECT_EQ(append_chunk(slot, "QUJD")->percent, -1);
  EXPECT_EQ(completed_download(slot), *file);

  // Another name: the previous file stays on disk, forgotten.
  const auto other = begin_download(slot, "other.deb", 1000);
  ASSERT_TRUE(other);
  EXPECT_EQ(read(*file), "ABCABC");
  EXPECT_EQ(snapshot(slot).file, *other);

  // A bad name leaves the slot as it was.
  EXPECT_EQ(error_of(begin_download(slot, "update.zip", 5)), "unsupported installer kind");
  EXPECT_EQ(error_of(begin_download(slot, "...", 5)), "bad installer name");
  EXPECT_EQ(snapshot(slot).file, *other);
  EXPECT_EQ(snapshot(slot).total, 1000u);
}

TEST_F(UpdateDownload, CompletedOnlyWhenTheFileHoldsWhatWasReceived) {
  UpdateSlot slot;
  const auto file = begin_download(slot, "setup.msi", 1000);
  ASSERT_TRUE(file);
  ASSERT_TRUE(append_chunk(slot, std::string(1332, 'A')));  // 999 bytes
  EXPECT_EQ(error_of(completed_download(slot)), "size mismatch");

  ASSERT_TRUE(begin_download(slot, "setup.msi", 0));
  ASSERT_TRUE(append_chunk(slot, "QUJD"));
  write(*file, "ABCD");  // changed behind the shell's back
  EXPECT_EQ(error_of(completed_download(slot)), "incomplete download");
  std::filesystem::remove(*file);
  EXPECT_EQ(error_of(completed_download(slot)), "incomplete download");
  // Appending to a file that is gone does not make it again, and counts nothing.
  EXPECT_EQ(error_of(append_chunk(slot, "QUJD")), "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(*file));
  EXPECT_EQ(snapshot(slot).received, 3u);
}

// A file system that takes no more: the write limit of a child process stands in for a full disk (the
// same failed write, with the operating system's text).
TEST_F(UpdateDownload, AFailedWriteGivesTheSystemsTextAndCountsNothing) {
  UpdateSlot slot;
  const auto file = begin_download(slot, "setup.exe", 0);
  ASSERT_TRUE(file);
  ASSERT_TRUE(append_chunk(slot, "QUJD"));
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = append_chunk(slot, std::string(4000, 'A'));  // 3000 bytes, past the limit
    const std::string report = error_of(result) + "|" + std::to_string(snapshot(slot).received);
    [[maybe_unused]] auto n = ::write(channel[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(report, "File too large|3");
  EXPECT_LE(std::filesystem::file_size(*file), 1024u);  // part of the bytes may have reached the file
}

TEST_F(UpdateDownload, ADownloadDirectoryThatIsNotThisUsersPrivateOneIsRefusedAndNothingIsWritten) {
  const std::filesystem::path elsewhere = tmp() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  write(elsewhere / "setup.exe", "keep");
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"a symbolic link to a directory",
       [&] { std::filesystem::create_directory_symlink(elsewhere, download_dir()); }},
      {"a directory of another user",
       [&] {
         std::filesystem::create_directory(download_dir());
         ::chmod(download_dir().c_str(), 0700);
         ASSERT_EQ(::chown(download_dir().c_str(), 65534, 65534), 0);
       }},
      {"a directory others may write to",
       [&] {
         std::filesystem::create_directory(download_dir());
         ::chmod(download_dir().c_str(), 0777);
       }},
      {"a file", [&] { write(download_dir(), "not a directory"); }},
  };
  for (const auto& c : cases) {
    if (std::string(c.what) == "a directory of another user" && ::geteuid() != 0) continue;  // needs chown
    std::filesystem::remove_all(download_dir());
    c.prepare();
    UpdateSlot slot;
    EXPECT_EQ(error_of(begin_download(slot, "setup.exe", 0)), kUnsafeDownloadDirectory) << c.what;
    EXPECT_FALSE(snapshot(slot).file) << c.what;
    EXPECT_EQ(read(elsewhere / "setup.exe"), "keep") << c.what;
    if (std::filesystem::is_directory(download_dir()) && !std::filesystem::is_symlink(download_dir())) {
      EXPECT_FALSE(std::filesystem::exists(download_dir() / "setup.exe")) << c.what;
    }
  }
}

TEST_F(UpdateDownload, AnInstallerPathThatIsNoRegularFileIsNeverOpenedThrough) {
  const std::filesystem::path victim = tmp() / "victim";
  write(victim, "keep");
  std::filesystem::create_directory(download_dir());
  ::chmod(download_dir().c_str(), 0700);
  std::filesystem::create_symlink(victim, download_dir() / "setup.exe");
  ASSERT_EQ(::mkfifo((download_dir() / "pipe.deb").c_str(), 0600), 0);
  UpdateSlot slot;
  EXPECT_EQ(error_of(begin_download(slot, "setup.exe", 0)), kNotARegularFile);
  EXPECT_EQ(error_of(begin_download(slot, "pipe.deb", 0)),
            kNotARegularFile);  // and did not wait for a reader
  EXPECT_EQ(read(victim), "keep");

  // A download whose file is replaced by a link afterwards appends nothing through it.
  ASSERT_TRUE(begin_download(slot, "real.msi", 0));
  std::filesystem::remove(download_dir() / "real.msi");
  std::filesystem::create_symlink(victim, download_dir() / "real.msi");
  EXPECT_EQ(error_of(append_chunk(slot, "QUJD")), kNotARegularFile);
  EXPECT_EQ(error_of(completed_download(slot)), "incomplete download");
  EXPECT_EQ(read(victim), "keep");
}

}  // namespace
}  // namespace zv::shell
