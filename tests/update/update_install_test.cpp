// The install command through the shell's dispatcher on the headless backend: a file that passes the
// check (this executable's own verifier, test_verifier.cpp) starts by its kind, a refused file starts
// nothing, and only a start ends the application, 0.9 s later, with code 0. "cmd" and "xdg-open" are
// recording stand-ins on PATH (neither runs an installer on this machine); the AppImage is a real script.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "framework/bridge/base64.h"
#include "src/main/panel_address.h"
#include "src/main/update_slot.h"
#include "tests/shell/headless_app.h"
#include "tests/update/test_verifier.h"
#include "tests/update/update_dir.h"

namespace zv::shell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string text(const fw::InvokeResult& answer) {
  return answer ? "resolved " + answer->dump() : "rejected " + answer.error();
}

// What setup gives the commands: the slot, and the main window on the panel, whose page may call them.
fw::SetupHook main_window_with_slot() {
  return [](fw::AppHandle app) -> std::expected<void, fw::Error> {
    app.emplace<UpdateSlot>();
    fw::WindowOptions options;
    options.label = "main";
    options.address = fw::WindowAddress::external(panel_address());
    ZV_TRY(app.create_window(std::move(options)));
    return {};
  };
}

// The recording "cmd" and "xdg-open" first on PATH, logging to launches.log in the test's directory.
class UpdateInstall : public testing::UpdateDirTest {
 protected:
  void SetUp() override {
    UpdateDirTest::SetUp();
    std::filesystem::create_directory(tmp() / "bin");
    for (const char* name : {"cmd", "xdg-open"})
      std::filesystem::create_symlink(ZV_RECORDING_LAUNCHER, tmp() / "bin" / name);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((tmp() / "bin").string() + ":" + old_path_).c_str(), 1);
    ::setenv("ZV_LAUNCH_LOG", log_path().c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    UpdateDirTest::TearDown();
  }
  std::filesystem::path log_path() const { return tmp() / "launches.log"; }
  // The log's lines once there are `count`, or what there is after 10 s.
  std::vector<std::string> launches(std::size_t count = 1) const {
    std::vector<std::string> lines;
    for (auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
      lines.clear();
      std::ifstream in(log_path());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
    }
    return lines;
  }

 private:
  std::string old_path_;
};

fw::InvokeResult call(fw::headless::HeadlessBackend& backend, std::string name, json args = json::object()) {
  return backend.invoke("main", std::move(name), std::move(args)).get();
}

// Announces, sends and installs `content` as `filename`; the answers of the begin and the install.
std::pair<fw::InvokeResult, fw::InvokeResult> upload_and_install(fw::headless::HeadlessBackend& backend,
                                                                 const std::string& filename,
                                                                 const std::string& content) {
  auto begun = call(backend, "zelvi_update_begin", {{"filename", filename}, {"total", content.size()}});
  if (!begun) return {begun, begun};
  auto sent = call(backend, "zelvi_update_chunk",
                   {{"data", fw::encode_base64(std::vector<std::uint8_t>(content.begin(), content.end()))}});
  if (!sent) return {begun, sent};
  return {begun, call(backend, "zelvi_update_install")};
}

// Zombie children of this process (a started installer that nobody reaped).
int zombie_children() {
  int zombies = 0;
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() &&
        state == 'Z')
      ++zombies;
  }
  if (proc) ::closedir(proc);
  return zombies;
}

// The loop ends: waits (up to 10 s) until nothing can be posted to it any more.
std::optional<Clock::time_point> loop_end(const fw::AppHandle& app) {
  for (auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
    if (!app.run_on_main([] {})) return Clock::now();
  }
  return std::nullopt;
}

std::string fd_target(int fd) {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
}

TEST_F(UpdateInstall, AVerifiedInstallerStartsByItsKindAndTheApplicationEndsWithCodeZeroAfterIt) {
  const std::string signed_content = std::string("payload ") + testing::kTestSignedMarker + "\n";
  // The AppImage records how it was started: its arguments and where its three streams lead.
  const std::string appimage =
      std::string("#!/bin/sh\n# ") + testing::kTestSignedMarker +
      "\nprintf 'appimage|%s|%s|%s|%s\\n' \"$#\" \"$(readlink /proc/$$/fd/0)\" "
      "\"$(readlink /proc/$$/fd/1)\" \"$(readlink /proc/$$/fd/2)\" >> \"$ZV_LAUNCH_LOG\"\n";
  struct Case {
    std::string filename, content, launch;  // the launch line, "@" standing for the installer's path
  };
  const Case cases[] = {
      {"Setup v2.MSI", signed_content, "cmd|/C|start||@|/S|/UPDATE|/R|"},
      {"setup.exe", signed_content, "cmd|/C|start||@|/S|/UPDATE|/R|"},
      {"zelvi_1.2_amd64.deb", signed_content, "xdg-open|@|"},
      {"Zelvi.AppImage", appimage, "appimage|0|" + fd_target(0) + "|/dev/null|/dev/null"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(log_path());
    fw::InvokeResult begun, installed;
    std::optional<Clock::duration> exit_after;
    const int code =
        testing::run_with(main_window_with_slot(), [&](fw::AppHandle app, fw::headless::HeadlessBackend& b) {
          std::tie(begun, installed) = upload_and_install(b, c.filename, c.content);
          const auto answered = Clock::now();
          if (auto ended = loop_end(app)) exit_after = *ended - answered;
        });
    ASSERT_TRUE(begun) << c.filename << " " << text(begun);
    const std::string path = begun->get<std::string>();
    EXPECT_EQ(text(installed), "resolved " + json(path).dump()) << c.filename;
    EXPECT_EQ(code, 0) << c.filename;
    ASSERT_TRUE(exit_after) << c.filename << ": the application did not end";
    EXPECT_GE(*exit_after, 890ms) << c.filename;
    std::printf("%s: the application ended %.2f s after the answer\n", c.filename.c_str(),
                std::chrono::duration<double>(*exit_after).count());
    std::string launch = c.launch;
    if (auto at = launch.find('@'); at != std::string::npos) launch.replace(at, 1, path);
    EXPECT_EQ(launches(), std::vector<std::string>{launch}) << c.filename;
    if (c.filename.ends_with(".AppImage")) {
      EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_all);
    }
  }
  // Every started program was reaped once it ended.
  int zombies = zombie_children();
  for (auto deadline = Clock::now() + 5s; zombies > 0 && Clock::now() < deadline; zombies = zombie_children())
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(zombies, 0);
}

TEST_F(UpdateInstall, ARefusedOrUnstartableInstallerStartsNothingAndTheApplicationGoesOn) {
  const std::string signed_content = std::string(testing::kTestSignedMarker);
  struct Case {
    std::string filename, content;
    bool cmd_on_path;
    std::string answer, second_answer;
  };
  const std::string refused = std::string("rejected ") + testing::kTestRefusal;
  const Case cases[] = {
      {"setup.msi", "an installer nobody signed", true, refused, refused},
      {"Zelvi.AppImage", "#!/bin/sh\necho started >> \"$ZV_LAUNCH_LOG\"\n", true, refused, refused},
      // The file changed after it was checked: what was checked is not what would start.
      {"setup.msi", signed_content + testing::kChangedWhileCheckedMarker, true,
       "rejected the download changed while its signature was checked", "rejected incomplete download"},
      {"setup.exe", signed_content, false, "rejected Failed to start installer: No such file or directory",
       "rejected Failed to start installer: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(log_path());
    if (!c.cmd_on_path) std::filesystem::remove(tmp() / "bin" / "cmd");
    fw::InvokeResult installed, later_chunk, again;
    bool loop_ran_on = false;
    const int code =
        testing::run_with(main_window_with_slot(), [&](fw::AppHandle app, fw::headless::HeadlessBackend& b) {
          installed = upload_and_install(b, c.filename, c.content).second;
          // Past the time a start would have ended the application, it still answers, and the download is
          // as it was: more can be sent, and the install is refused again.
          std::this_thread::sleep_for(1500ms);
          loop_ran_on = app.run_on_main([] {});
          later_chunk = call(b, "zelvi_update_chunk", {{"data", ""}});
          again = call(b, "zelvi_update_install");
        });
    EXPECT_EQ(text(installed), c.answer) << c.filename;
    EXPECT_TRUE(loop_ran_on) << c.filename;
    EXPECT_EQ(text(later_chunk), "resolved " + std::to_string(c.content.size())) << c.filename;
    EXPECT_EQ(text(again), c.second_answer) << c.filename;
    EXPECT_EQ(code, 0) << c.filename;
    EXPECT_FALSE(std::filesystem::exists(log_path())) << c.filename << ": something was started";
  }
}

TEST_F(UpdateInstall, AnIncompleteDownloadIsRefusedBeforeAnyCheck) {
  std::vector<std::string> answers;
  testing::run_with(main_window_with_slot(), [&](fw::AppHandle, fw::headless::HeadlessBackend& b) {
    answers.push_back(text(call(b, "zelvi_update_install")));
    answers.push_back(text(call(b, "zelvi_update_begin", {{"filename", "setup.msi"}, {"total", 1000}})));
    answers.push_back(text(call(b, "zelvi_update_install")));
    answers.push_back(text(call(b, "zelvi_update_chunk", {{"data", std::string(1332, 'A')}})));
    answers.push_back(text(call(b, "zelvi_update_install")));
  });
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[0], "rejected no download in progress");
  EXPECT_EQ(answers[2], "rejected incomplete download");
  EXPECT_EQ(answers[3], "resolved 999");
  EXPECT_EQ(answers[4], "rejected size mismatch");
  EXPECT_FALSE(std::filesystem::exists(log_path()));
}

}  // namespace
}  // namespace zv::shell
