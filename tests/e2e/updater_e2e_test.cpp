// The updater in the real program: a page of the mock platform in the main window fetches an installer
// from the mock server, uploads it in chunks through the real bridge, hears every progress event in
// order, and asks for the install. "xdg-open" is a recording stand-in first on PATH, so a start shows
// in its log. A package that the build's publisher signed starts and the program ends with code 0; one
// that nobody signed starts nothing and the program goes on. The signatures and keys are made at test
// time by the real signing tools (tests/installer_signature/make_fixtures.sh, make_signed_deb.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "tests/e2e/shell_run.h"
#include "tests/support/bound_child.h"
#include "tests/support/temp_dir.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::size_t kChunkBytes = 4u << 20;

// Fetches /installer, uploads it in chunks of 4 MiB, then installs; reports the answers and the progress
// heard (the install's answer is reported as soon as it comes).
constexpr const char* kUpload = R"js(
(async () => {
  const core = window.__ZV_FW__.core, events = [];
  const out = {kind: 'update'};
  try {
    await window.__ZV_FW__.event.listen('zelvi://update-progress', (e) => events.push(e.payload));
    const bytes = new Uint8Array(await (await fetch('/installer')).arrayBuffer());
    const CHUNK = @CHUNK@;
    out.path = await core.invoke('zelvi_update_begin', {filename: '@NAME@', total: bytes.length});
    out.answers = [];
    for (let start = 0; start < bytes.length; start += CHUNK) {
      const chunk = bytes.subarray(start, Math.min(bytes.length, start + CHUNK));
      let binary = '';
      for (let at = 0; at < chunk.length; at += 0x8000)
        binary += String.fromCharCode.apply(null, chunk.subarray(at, at + 0x8000));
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

std::string upload_script(const std::string& filename) {
  std::string script = kUpload;
  script.replace(script.find("@CHUNK@"), 7, std::to_string(kChunkBytes));
  script.replace(script.find("@NAME@"), 6, filename);
  return script;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the upload of `installer` under the name `filename` and checks what the page heard and what
// reached the download directory; the page's report.
json upload(ShellRun& run, const test::TempDir& tmp, const std::string& installer, const std::string& filename,
            const std::string& stored_name, const std::vector<std::string>& env) {
  std::filesystem::create_symlink(ZV_RECORDING_LAUNCHER, std::filesystem::path(run.bin_dir()) / "xdg-open");
  run.server().on("GET", "/installer", test::Reply::text(200, "application/octet-stream", installer));
  run.serve_report_page(upload_script(filename));
  std::vector<std::string> full_env{"TMPDIR=" + tmp.path().string(),
                                    "ZV_LAUNCH_LOG=" + (tmp.path() / "launches.log").string()};
  full_env.insert(full_env.end(), env.begin(), env.end());
  if (!run.start({run.app_url("/app/velto")}, full_env)) return {{"error", "the program did not start"}};
  const auto reports = run.reports(2, 120s);
  if (reports.size() != 2) return {{"error", "no report: " + run.log()}};
  const json& r = reports[1];
  if (r.contains("error")) return r;

  const std::filesystem::path stored = tmp.path() / "zelvi-update" / stored_name;
  EXPECT_EQ(r["path"], stored.string());
  const std::size_t chunks = (installer.size() + kChunkBytes - 1) / kChunkBytes;
  EXPECT_EQ(r["keys"], "received,total,percent");
  if (r["answers"].size() != chunks || r["events"].size() != chunks) {
    ADD_FAILURE() << r["answers"].size() << " answers and " << r["events"].size() << " events for " << chunks
                  << " chunks";
    return r;
  }
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::uint64_t received = std::min<std::uint64_t>(installer.size(), (i + 1) * kChunkBytes);
    const int percent =
        static_cast<int>(std::round(static_cast<double>(received) * 100.0 / installer.size()));
    EXPECT_EQ(r["answers"][i], received) << i;
    EXPECT_EQ(r["events"][i],
              json({{"received", received}, {"total", installer.size()}, {"percent", percent}}))
        << i;
  }
  EXPECT_TRUE(read_file(stored) == installer) << "the stored installer differs from the page's";
  return r;
}

TEST(Updater, ASignedPackageUploadedInChunksStartsAndTheProgramEndsWithCodeZero) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  const test::TempDir tmp("zv-e2e-update");
  const auto fixtures = tmp.path() / "fixtures";
  const auto package = tmp.path() / "signed.deb";
  const std::string make = std::string("sh '") + ZV_MAKE_FIXTURES + "' '" + fixtures.string() + "' && sh '" +
                           ZV_MAKE_SIGNED_DEB + "' '" + fixtures.string() + "' '" + package.string() +
                           "' 52428800";
  // The scripts and the gpg agent they start end with this process, even when it is killed.
  ASSERT_EQ(test::run_bound({"sh", "-c", make}).value_or(-1), 0) << make;
  const std::string installer = read_file(package);
  ASSERT_GE(installer.size(), 50u << 20);

  const json r = upload(run, tmp, installer, "Zelvi Update 2.0.deb", "ZelviUpdate2.0.deb",
                        {"ZV_E2E_PUBLISHER_KEY_FILE=" + (fixtures / "publisher.gpg").string()});
  ASSERT_FALSE(r.contains("error")) << r["error"];
  const std::string stored = (tmp.path() / "zelvi-update" / "ZelviUpdate2.0.deb").string();
  EXPECT_EQ(r["install"], json({{"ok", true}, {"v", stored}}));
  // The deferred exit's delay itself is shown by the updater's own tests; here the program ends by itself.
  EXPECT_EQ(run.wait_for_exit(30s), 0) << run.log();
  EXPECT_EQ(read_file(tmp.path() / "launches.log"), "xdg-open|" + stored + "|\n");
}

TEST(Updater, AnUnsignedInstallerUploadedInChunksIsNotStartedAndTheProgramGoesOn) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  const test::TempDir tmp("zv-e2e-update");
  std::string installer(50u << 20, '\0');
  std::mt19937 random(3);
  for (auto& c : installer) c = static_cast<char>(random());

  const json r = upload(run, tmp, installer, "Zelvi E2E (test).deb", "ZelviE2Etest.deb", {});
  ASSERT_FALSE(r.contains("error")) << r["error"];
  EXPECT_EQ(r["install"]["ok"], false);
  EXPECT_TRUE(r["install"]["v"].get<std::string>().starts_with("installer signature: ")) << r["install"];
  // Past the moment a start would have ended it, the program runs on, and nothing was started.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(run.running());
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "launches.log"));
}

}  // namespace
}  // namespace zv::e2e
