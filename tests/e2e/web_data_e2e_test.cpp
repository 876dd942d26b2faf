// What the real program keeps of the web: downloads land only as new files in the download directory,
// and the web session (cookies, local storage) outlives a restart.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    out[entry.path().filename()] = entry.is_regular_file() ? read(entry.path()) : "";
  }
  return out;
}

// The page and a frame of another (opaque) origin each save two blobs without a gesture: one named as
// a file that already exists, one whose name climbs out of the download directory.
constexpr std::string_view download_script = R"(
function save(name, text) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], {type: 'application/octet-stream'}));
  a.download = name;
  document.body.appendChild(a);
  a.click();
}
save('exists.txt', 'top');
setTimeout(() => save('../evil.txt', 'top-evil'), 300);
const frame = document.createElement('iframe');
frame.sandbox = 'allow-scripts allow-downloads';
frame.srcdoc = '<script>' + save.toString() +
    ";setTimeout(() => save('exists.txt', 'frame'), 600);" +
    "setTimeout(() => save('../evil.txt', 'frame-evil'), 900);</scr" + "ipt>";
document.body.appendChild(frame);
report({kind: 'saved'});
)";

TEST(WebData, DownloadsLandAsNewFilesInTheDownloadDirectoryOnly) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  const fs::path home = run.home();
  const fs::path downloads = home / "Downloads";
  fs::create_directories(downloads);
  std::ofstream(downloads / "exists.txt") << "old";
  run.serve_report_page(download_script);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_EQ(run.reports(2, 60s).size(), 2u) << run.log();

  const std::set<std::string> expected = {"exists.txt", "exists (1).txt", "exists (2).txt", "evil.txt",
                                          "evil (1).txt"};
  std::map<std::string, std::string> files;
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
    files = files_in(downloads);
    std::set<std::string> names;
    for (const auto& [name, text] : files) names.insert(name);
    if (names == expected && !files["evil (1).txt"].empty()) break;
    std::this_thread::sleep_for(200ms);
  }
  std::set<std::string> names, texts;
  for (const auto& [name, text] : files) names.insert(name);
  ASSERT_EQ(names, expected) << run.log();
  EXPECT_EQ(files["exists.txt"], "old");
  for (const auto& name : expected) {
    if (name != "exists.txt") texts.insert(files[name]);
    struct stat info {};
    ASSERT_EQ(::lstat((downloads / name).c_str(), &info), 0) << name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(info.st_mode & 0111, 0u) << name;
  }
  EXPECT_EQ(texts, (std::set<std::string>{"top", "top-evil", "frame", "frame-evil"}));
  EXPECT_EQ(files_in(downloads / "..").count("evil.txt"), 0u);
  EXPECT_EQ(files_in(home).count("exists (1).txt"), 0u);
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (entry.path().parent_path() != downloads) {
      EXPECT_NE(entry.path().filename().string().find("evil"), 0u) << entry.path();
    }
  }
}

// The page reports what it finds, then keeps a cookie that lasts a day and an entry in local storage.
constexpr std::string_view session_script = R"(
report({kind: 'session', cookie: document.cookie, stored: localStorage.getItem('kept')});
document.cookie = 'kept=yes; Max-Age=86400; Path=/; Secure';
localStorage.setItem('kept', 'yes');
)";

// The session reports of the runs so far; each run also sends its early report.
std::vector<nlohmann::json> sessions(ShellRun& run, std::size_t runs) {
  std::vector<nlohmann::json> out;
  for (const auto& report : run.reports(2 * runs, 60s)) {
    if (report.value("kind", "") == "session") out.push_back(report);
  }
  return out;
}

TEST(WebData, CookiesAndLocalStorageOutliveARestart) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page(session_script);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  auto reports = sessions(run, 1);
  ASSERT_EQ(reports.size(), 1u) << run.log();
  EXPECT_EQ(reports[0]["cookie"], "");
  EXPECT_TRUE(reports[0]["stored"].is_null());
  // Local storage reaches the disk after a short delay.
  std::this_thread::sleep_for(3s);
  run.stop();

  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  reports = sessions(run, 2);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  EXPECT_EQ(reports[1]["cookie"], "kept=yes");
  EXPECT_EQ(reports[1]["stored"], "yes");
  struct stat info {};
  ASSERT_EQ(::stat((fs::path(run.home()) / ".local/share/io.zelvi.desktop.velto").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace zv::e2e
