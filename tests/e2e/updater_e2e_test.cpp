// The updater in the real program: a page of the mock platform in the main window uploads a 50 MiB
// installer in chunks through the real bridge, hears every progress event in order, and asks for the
// install. "xdg-open" is a recording stand-in first on PATH, so a start would show in its log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::size_t kInstallerBytes = 50u << 20;
constexpr std::size_t kChunkBytes = 4u << 20;

// The installer's bytes: byte i is (i ^ i >> 8 ^ i >> 16) & 255, as the page makes them.
std::uint8_t installer_byte(std::size_t i) { return static_cast<std::uint8_t>((i ^ (i >> 8) ^ (i >> 16)) & 255); }

// Uploads the installer in chunks of 4 MiB, then installs; reports the answers and the progress heard.
constexpr const char* kUpload = R"js(
(async () => {
  const core = window.__ZV_FW__.core, events = [];
  const out = {kind: 'update'};
  try {
    await window.__ZV_FW__.event.listen('zelvi://update-progress', (e) => events.push(e.payload));
    const TOTAL = @TOTAL@, CHUNK = @CHUNK@;
    out.path = await core.invoke('zelvi_update_begin', {filename: 'Zelvi E2E (test).deb', total: TOTAL});
    out.answers = [];
    for (let start = 0; start < TOTAL; start += CHUNK) {
      const size = Math.min(CHUNK, TOTAL - start);
      let binary = '';
      const piece = new Uint8Array(0x8000);
      for (let at = 0; at < size; at += piece.length) {
        const n = Math.min(piece.length, size - at);
        for (let j = 0; j < n; ++j) { const i = start + at + j; piece[j] = (i ^ (i >>> 8) ^ (i >>> 16)) & 255; }
        binary += String.fromCharCode.apply(null, n === piece.length ? piece : piece.subarray(0, n));
      }
      out.answers.push(await core.invoke('zelvi_update_chunk', {data: btoa(binary)}));
    }
    const chunks = out.answers.length;
    for (let i = 0; i < 200 && events.length < chunks; ++i) await new Promise((r) => setTimeout(r, 25));
    out.events = events;
    out.keys = events.length ? Object.keys(events[0]).join(',') : '';
    try { out.install = {ok: true, v: await core.invoke('zelvi_update_install', {})}; }
    catch (e) { out.install = {ok: false, v: e}; }
  } catch (e) {
    out.error = String(e);
  }
  report(out);
})();
)js";

std::string upload_script() {
  std::string script = kUpload;
  auto fill = [&](const std::string& mark, std::size_t value) {
    script.replace(script.find(mark), mark.size(), std::to_string(value));
  };
  fill("@TOTAL@", kInstallerBytes);
  fill("@CHUNK@", kChunkBytes);
  return script;
}

TEST(Updater, APageUploadsAnInstallerInChunksHearsEveryProgressEventAndAnUnsignedOneIsNotStarted) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  std::string tmp_pattern = (std::filesystem::temp_directory_path() / "zv-e2e-update-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmp_pattern.data()), nullptr);
  const std::filesystem::path tmp = tmp_pattern;
  const std::filesystem::path launch_log = tmp / "launches.log";
  std::filesystem::create_symlink(ZV_RECORDING_LAUNCHER, std::filesystem::path(run.bin_dir()) / "xdg-open");

  run.serve_report_page(upload_script());
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}, {"TMPDIR=" + tmp.string(), "ZV_LAUNCH_LOG=" + launch_log.string()}));
  const auto reports = run.reports(2, 120s);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  const json& r = reports[1];
  ASSERT_EQ(r["kind"], "update");
  ASSERT_FALSE(r.contains("error")) << r["error"];

  const std::filesystem::path installer = tmp / "zelvi-update" / "ZelviE2Etest.deb";
  EXPECT_EQ(r["path"], installer.string());
  const std::size_t chunks = (kInstallerBytes + kChunkBytes - 1) / kChunkBytes;
  ASSERT_EQ(r["answers"].size(), chunks);
  ASSERT_EQ(r["events"].size(), chunks);
  EXPECT_EQ(r["keys"], "received,total,percent");
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::uint64_t received = std::min(kInstallerBytes, (i + 1) * kChunkBytes);
    EXPECT_EQ(r["answers"][i], received) << i;
    const double percent = std::round(static_cast<double>(received) * 100.0 / kInstallerBytes);
    EXPECT_EQ(r["events"][i].dump(), json::parse(R"({"received":)" + std::to_string(received) + R"(,"total":)" +
                                                 std::to_string(kInstallerBytes) + R"(,"percent":)" +
                                                 std::to_string(static_cast<int>(percent)) + "}")
                                         .dump())
        << i;
  }
  // The file holds exactly the page's bytes.
  std::ifstream in(installer, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(content.size(), kInstallerBytes);
  std::size_t first_wrong = kInstallerBytes;
  for (std::size_t i = 0; i < content.size() && first_wrong == kInstallerBytes; ++i)
    if (static_cast<std::uint8_t>(content[i]) != installer_byte(i)) first_wrong = i;
  EXPECT_EQ(first_wrong, kInstallerBytes);

  // No signer vouches for this file: it is refused, nothing starts, and the program goes on past the
  // moment a start would have ended it.
  EXPECT_EQ(r["install"]["ok"], false) << r["install"];
  EXPECT_TRUE(r["install"]["v"].is_string());
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(run.running());
  EXPECT_FALSE(std::filesystem::exists(launch_log));
  run.stop();
  std::error_code ignored;
  std::filesystem::remove_all(tmp, ignored);
}

}  // namespace
}  // namespace zv::e2e
