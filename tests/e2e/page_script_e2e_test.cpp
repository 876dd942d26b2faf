// The bridge script in the real program: the launcher guard brings the main window back from the mock
// platform's launcher and leaves every other page alone, and a page's speech message reaches the speech
// program (a recording stand-in for spd-say, which has no speech server here) through the real bridge.
// What the window visited is read from the server's log of page loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

template <class F>
bool eventually(F ok, std::chrono::milliseconds timeout = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ok()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A page of the mock platform whose script runs after report() is defined.
std::string page(std::string_view script) {
  return std::string(R"(<!doctype html><html><head><title>page</title></head><body><script>
function report(obj) {
  return fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                           body: JSON.stringify(obj)});
}
)") + std::string(script) +
         "\n</script></body></html>";
}

// Serves the same page under every path given.
void serve(ShellRun& run, std::initializer_list<const char*> paths, std::string_view script) {
  for (const char* path : paths)
    run.server().on("GET", path, test::Reply::text(200, "text/html", page(script)));
}

// The pages the window loaded, in order, each as path and query.
std::vector<std::string> visits(ShellRun& run) {
  std::vector<std::string> out;
  for (const auto& request : run.server().requests()) {
    if (request.method == "GET" && request.path != "/favicon.ico") out.push_back(request.target);
  }
  return out;
}

bool has_report(ShellRun& run, std::string_view kind) {
  for (const json& report : run.reports(0, 0ms)) {
    if (report.is_object() && report.value("kind", "") == kind) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += item + " ";
  return out;
}

// The panel walks through a plan of visits, one per return to it; a page the guard leaves alone goes
// back to the panel itself (the launcher's /home opens another panel's page first). The last step puts
// the launcher into a child frame of the panel.
constexpr const char* kPlanScript = R"js(
var plan = ['/', '/?next=x', '/app/velto/settings', '/home?next=1', '/app/other'];
if (window.top !== window) {
  report({kind: 'frame', guard: typeof window.__ZV_SCOPE_GUARD__, href: location.href});
} else if (location.pathname === '/app/velto') {
  var step = Number(sessionStorage.getItem('zv.test.step') || 0);
  sessionStorage.setItem('zv.test.step', String(step + 1));
  if (step < plan.length) {
    setTimeout(function () { location.href = plan[step]; }, 50);
  } else {
    var frame = document.createElement('iframe');
    frame.src = '/';
    document.body.appendChild(frame);
    setTimeout(function () { report({kind: 'done', href: location.href}); }, 1500);
  }
} else if (window.__zvScopeTarget(window.__ZV_PANEL_URL, location.href, document.referrer) === '') {
  // Left alone: on to the next step.
  setTimeout(function () { location.href = location.pathname === '/home' ? '/app/other' : '/app/velto'; }, 50);
}
)js";

TEST(LauncherGuard, GoesBackFromTheLauncherAndLeavesEveryOtherPageAlone) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  serve(run, {"/", "/home", "/app/velto", "/app/velto/settings", "/app/other"}, kPlanScript);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_TRUE(eventually([&] { return has_report(run, "done"); })) << joined(visits(run)) << run.log();
  EXPECT_EQ(visits(run), (std::vector<std::string>{
                             "/app/velto", "/",                    // the launcher: back to the panel
                             "/app/velto", "/?next=x",             // a sign-in route: stays
                             "/app/velto", "/app/velto/settings",  // inside the own panel: stays
                             "/app/velto", "/home?next=1",         // stays, and opens another panel's page,
                             "/app/other",                         // which the launcher opened: back
                             "/app/velto", "/app/other",           // opened from the panel: stays
                             "/app/velto", "/",                    // the launcher in a child frame: untouched
                         }));
  const auto reports = run.reports(0, 0ms);
  const auto frame =
      std::ranges::find_if(reports, [](const json& r) { return r.value("kind", "") == "frame"; });
  ASSERT_NE(frame, reports.end());
  EXPECT_EQ((*frame)["guard"], "undefined");  // the script runs in the top frame only
}

// Four launcher visits in a row: three bounces, the fourth stays; 15 s after the last bounce the guard
// acts again.
constexpr const char* kBounceScript = R"js(
var visit = Number(sessionStorage.getItem('zv.test.visit') || 0);
if (location.pathname === '/app/velto') {
  if (visit < 4) {
    sessionStorage.setItem('zv.test.visit', String(visit + 1));
    setTimeout(function () { location.href = '/'; }, 50);
  } else {
    report({kind: 'done', record: sessionStorage.getItem('zelvi.scope.bounce')});
  }
} else if (visit === 4 && !sessionStorage.getItem('zv.test.waited')) {
  sessionStorage.setItem('zv.test.waited', '1');
  var last = JSON.parse(sessionStorage.getItem('zelvi.scope.bounce')).t;
  report({kind: 'stayed', record: sessionStorage.getItem('zelvi.scope.bounce')});
  setTimeout(function () { location.href = '/'; }, Math.max(0, last + 15200 - Date.now()));
}
)js";

TEST(LauncherGuard, BouncesThreeTimesInARowThenStaysUntilFifteenSecondsHavePassed) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  serve(run, {"/", "/app/velto"}, kBounceScript);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_TRUE(eventually([&] { return has_report(run, "done"); }, 60s)) << joined(visits(run)) << run.log();
  EXPECT_EQ(visits(run), (std::vector<std::string>{"/app/velto", "/", "/app/velto", "/", "/app/velto", "/",
                                                   "/app/velto", "/", "/", "/app/velto"}));
  for (const json& report : run.reports(0, 0ms)) {
    if (report.value("kind", "") == "stayed") {
      EXPECT_TRUE(report["record"].get<std::string>().starts_with(R"({"n":3,"t":)")) << report;
    }
    if (report.value("kind", "") == "done") {
      EXPECT_TRUE(report["record"].get<std::string>().starts_with(R"({"n":1,"t":)")) << report;
    }
  }
}

// With the session storage full, the record cannot be written: the guard counts in the address instead,
// and stops after two bounces.
constexpr const char* kFullStorageScript = R"js(
var seen = new URLSearchParams(location.search).get('zvb');
if (location.pathname === '/app/velto') {
  if (!seen) {
    for (var size = 1 << 20, i = 0; size >= 1; ) {
      try { sessionStorage.setItem('fill' + i++, 'x'.repeat(size)); } catch (e) { size >>= 1; }
    }
    var full = false;
    try { sessionStorage.setItem('zv.test.probe', '{"n":1,"t":1}'); sessionStorage.removeItem('zv.test.probe'); }
    catch (e) { full = true; }
  }
  // The report goes out before the page is left, so that leaving does not cancel it.
  var go = function () { location.href = seen ? '/?zvb=' + seen : '/'; };
  if (seen) setTimeout(go, 50); else report({kind: 'filled', full: full}).finally(go);
} else if (seen === '2') {
  setTimeout(function () { report({kind: 'stayed', href: location.href}); }, 1000);
}
)js";

TEST(LauncherGuard, CountsInTheAddressWhenSessionStorageCannotBeWritten) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  serve(run, {"/", "/app/velto"}, kFullStorageScript);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_TRUE(eventually([&] { return has_report(run, "stayed"); })) << joined(visits(run)) << run.log();
  const auto reports = run.reports(0, 0ms);
  const auto filled =
      std::ranges::find_if(reports, [](const json& r) { return r.value("kind", "") == "filled"; });
  ASSERT_NE(filled, reports.end());
  EXPECT_EQ((*filled)["full"], true);
  EXPECT_EQ(visits(run), (std::vector<std::string>{"/app/velto", "/", "/app/velto?zvb=1", "/?zvb=1",
                                                   "/app/velto?zvb=2", "/?zvb=2"}));
}

// The platform's web-browser panel opens any address: a window started on it is never sent back.
TEST(LauncherGuard, NeverActsForTheBrowserPanel) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  serve(run, {"/", "/app/browser"}, R"js(
if (location.pathname === '/app/browser') setTimeout(function () { location.href = '/'; }, 50);
else setTimeout(function () { report({kind: 'stayed', href: location.href}); }, 1500);
)js");
  ASSERT_TRUE(run.start({run.app_url("/app/browser")}));
  ASSERT_TRUE(eventually([&] { return has_report(run, "stayed"); })) << joined(visits(run)) << run.log();
  EXPECT_EQ(visits(run), (std::vector<std::string>{"/app/browser", "/"}));
}

// Every call the speech stand-ins recorded, oldest first (see tests/shell/fake_speech.sh).
std::vector<std::vector<std::string>> speech_calls(const std::filesystem::path& log) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(log)) {
    if (entry.path().extension() != ".part") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  std::vector<std::vector<std::string>> out;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> call;
    for (std::string field; std::getline(in, field, '\037');) call.push_back(field);
    out.push_back(std::move(call));
  }
  return out;
}

// The children of `parent` named `name` (as /proc shows the command), running and ended but not reaped.
struct NamedChildren {
  int running = 0;
  int zombies = 0;
};
NamedChildren children_named(pid_t parent, const std::string& name) {
  NamedChildren out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    if (!(rest >> state >> ppid) || ppid != parent || line.substr(open + 1, close - open - 1) != name)
      continue;
    ++(state == 'Z' ? out.zombies : out.running);
  }
  return out;
}

// The panel asks whether native speech is there and speaks; a sandboxed frame (an opaque, foreign
// origin) posts its own speech and ping to the panel first, which the bridge ignores.
constexpr const char* kSpeechScript = R"js(
var pong = new Promise(function (resolve) {
  addEventListener('message', function (e) { if (e.data && e.data.type === 'zelvi.tts.pong') resolve(true); });
  setTimeout(function () { resolve(false); }, 10000);
});
window.addEventListener('message', function (e) {
  if (!e.data || e.data.kind !== 'frame-posted') return;
  window.parent.postMessage({type: 'zelvi.tts.ping'}, '*');
  pong.then(function (got) {
    window.parent.postMessage({type: 'zelvi.tts.speak', text: '  salam donya  ', lang: 'fa-IR', rate: 1.5}, '*');
    report({kind: 'spoken', pong: got});
  });
});
var frame = document.createElement('iframe');
frame.sandbox = 'allow-scripts';
frame.srcdoc = '<script>parent.postMessage({type: "zelvi.tts.speak", text: "from the frame"}, "*");' +
               'parent.postMessage({type: "zelvi.tts.ping"}, "*");' +
               'parent.postMessage({kind: "frame-posted"}, "*");<\/script>';
document.body.appendChild(frame);
)js";

TEST(SpeechBridge, APagesSpeechReachesTheSpeechProgramAndAForeignFramesDoesNot) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  const std::filesystem::path log = run.artifact_path("speech-log-" + std::to_string(::getpid()));
  std::filesystem::remove_all(log);
  std::filesystem::create_directories(log);
  run.add_program("which", ZV_FAKE_SPEECH);
  run.add_program("spd-say", ZV_FAKE_SPEECH);
  serve(run, {"/app/velto"}, kSpeechScript);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}, {"ZV_SPEECH_LOG=" + log.string()}));
  ASSERT_TRUE(eventually([&] { return has_report(run, "spoken"); })) << run.log();
  for (const json& report : run.reports(0, 0ms)) {
    if (report.value("kind", "") == "spoken") {
      EXPECT_EQ(report["pong"], true);
    }
  }
  const std::vector<std::string> speech{"spd-say", "-r", "50", "-l", "fa", "--", "salam donya"};
  ASSERT_TRUE(eventually([&] { return std::ranges::count(speech_calls(log), speech) == 1; })) << run.log();
  const std::vector<std::string> which{"which", "spd-say"};
  const std::vector<std::string> cancel{"spd-say", "-C"};
  EXPECT_EQ(speech_calls(log), (std::vector<std::vector<std::string>>{which, which, cancel, speech}));
  // The speaking process has ended by now or soon; the shell reaps it.
  EXPECT_TRUE(eventually([&] { return children_named(run.pid(), "spd-say").running == 0; }, 10s));
  EXPECT_TRUE(eventually([&] { return children_named(run.pid(), "spd-say").zombies == 0; }, 5s));
  std::filesystem::remove_all(log);
}

}  // namespace
}  // namespace zv::e2e
