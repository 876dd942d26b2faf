// The window commands in the real program under Xvfb with openbox: the page acts on its own window, opens
// further windows of the process and starts new instances of the program; the test watches the windows
// through the window manager and the processes through /proc.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/eventually.h"
#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string kPanel = "https://app.zelvi.localhost/app/velto?standalone=1&sv=1.0.0.8";

using zv::test::eventually;

bool has(const std::vector<std::string>& atoms, const std::string& atom) {
  return std::ranges::find(atoms, atom) != atoms.end();
}

// The page's side of the steps: `step(n)` resolves once the test has released step n.
constexpr const char* kStepHelpers = R"js(
const sleep = ms => new Promise(r => setTimeout(r, ms));
async function step(n) {
  for (;;) {
    const r = await fetch('/go?n=' + n, {cache: 'no-store'});
    if ((await r.text()) === 'go') return;
    await sleep(100);
  }
}
async function call(name, args) {
  try { return {ok: true, v: await window.__ZV_FW__.core.invoke(name, args)}; }
  catch (e) { return {ok: false, v: String(e)}; }
}
)js";

// The test's side: the server answers "go" for every step below the released count.
class Steps {
 public:
  explicit Steps(ShellRun& run) : released_(std::make_shared<std::atomic<int>>(0)) {
    run.server().on("GET", "/go", [released = released_](const test::RecordedRequest& request) {
      const auto n = std::stoi(request.target.substr(request.target.find("n=") + 2));
      return test::Reply::text(200, "text/plain", n < released->load() ? "go" : "wait");
    });
  }
  void release() { ++*released_; }

 private:
  std::shared_ptr<std::atomic<int>> released_;
};

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};

Placement placement(ShellRun& run, const std::string& window) {
  Placement p;
  std::istringstream in(run.x().run({"xwininfo", "-id", window}));
  for (std::string line; std::getline(in, line);) {
    auto number_after = [&](const char* key, int& into) {
      if (auto at = line.find(key); at != std::string::npos)
        into = std::stoi(line.substr(at + std::strlen(key)));
    };
    number_after("Absolute upper-left X:", p.x);
    number_after("Absolute upper-left Y:", p.y);
    number_after("Width:", p.width);
    number_after("Height:", p.height);
  }
  return p;
}

std::string active_window(ShellRun& run) {
  // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400007"
  const std::string text = run.x().run({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
  const auto hash = text.find("# ");
  return hash == std::string::npos ? "" : text.substr(hash + 2, text.find_first_of(",\n", hash) - hash - 2);
}

bool same_window(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && std::stoul(a, nullptr, 0) == std::stoul(b, nullptr, 0);
}

// The reports of one kind, in order of arrival, once `count` of them arrived.
std::vector<json> reports_of(ShellRun& run, const std::string& kind, std::size_t count,
                             std::chrono::seconds limit = 30s) {
  std::vector<json> out;
  eventually(
      [&] {
        out.clear();
        for (auto& r : run.reports(0, 0ms))
          if (r.value("kind", "") == kind) out.push_back(r);
        return out.size() >= count;
      },
      limit);
  return out;
}

TEST(WindowCtl, TheRealWindowFollowsEachOp) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  Steps steps(run);
  run.serve_report_page(std::string(kStepHelpers) + R"js(
(async () => {
  const ops = [
    {op: 'size', width: 900, height: 600},   // from maximized
    {op: 'fullscreen'},
    {op: 'size', width: 100},                // from full-screen: 320 by 800, raised to the minimum
    {op: 'frameless'},
    {op: 'framed'},
    {op: 'maximize'},
    {op: 'Size'},
    {op: 'front'},                           // the test has minimized the window
    {op: 'close'},
  ];
  for (let i = 0; i < ops.length; ++i) {
    await step(i);
    report({kind: 'op', i, answer: await call('zelvi_window_ctl', ops[i])});
  }
})();
)js");
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto window = run.x().wait_for_window("Velto", 30s);
  ASSERT_TRUE(window) << run.log();
  ASSERT_TRUE(eventually([&] { return has(run.x().wm_state(*window), "_NET_WM_STATE_MAXIMIZED_VERT"); }));

  int done = 0;
  auto next = [&](const json& answer) {
    steps.release();
    const auto reports = reports_of(run, "op", ++done);
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(done)) << run.log();
    EXPECT_EQ(reports.back()["answer"], answer) << "op " << done - 1;
  };
  const json ok{{"ok", true}, {"v", nullptr}};
  auto centred = [](const Placement& p) {
    // The frame adds a little on each side; the window is centred on the 1920x1080 screen.
    return std::abs(p.x + p.width / 2 - 960) <= 20 && std::abs(p.y + p.height / 2 - 540) <= 30;
  };

  next(ok);  // size 900 by 600
  EXPECT_TRUE(eventually([&] {
    const auto p = placement(run, *window);
    return p.width == 900 && p.height == 600 && centred(p) &&
           !has(run.x().wm_state(*window), "_NET_WM_STATE_MAXIMIZED_VERT");
  })) << placement(run, *window).x
      << "," << placement(run, *window).y;
  run.x().screenshot(run.artifact_path("window-ctl-size.png"));

  next(ok);  // fullscreen
  EXPECT_TRUE(eventually([&] { return has(run.x().wm_state(*window), "_NET_WM_STATE_FULLSCREEN"); }));

  // Width 100 and no height ask for 320 by 800; the main window's minimum width is 480.
  next(ok);
  EXPECT_TRUE(eventually([&] {
    const auto p = placement(run, *window);
    return p.width == 480 && p.height == 800 && centred(p) &&
           !has(run.x().wm_state(*window), "_NET_WM_STATE_FULLSCREEN");
  })) << placement(run, *window).width
      << "x" << placement(run, *window).height;

  auto frame_top = [&] {
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 21, 5": left, right, top, bottom
    const std::string text = run.x().property(*window, "_NET_FRAME_EXTENTS");
    std::istringstream in(text.substr(text.find('=') + 1));
    int left = 0, right = 0, top = 0;
    char comma;
    in >> left >> comma >> right >> comma >> top;
    return top;
  };
  next(ok);  // frameless
  EXPECT_TRUE(eventually([&] { return frame_top() == 0; }))
      << run.x().property(*window, "_NET_FRAME_EXTENTS");
  next(ok);  // framed
  EXPECT_TRUE(eventually([&] { return frame_top() > 0; })) << run.x().property(*window, "_NET_FRAME_EXTENTS");

  next(ok);  // maximize
  EXPECT_TRUE(eventually([&] {
    const auto state = run.x().wm_state(*window);
    return has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && has(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  }));

  next(json{{"ok", false}, {"v", "zelvi_window_ctl: unknown op"}});  // "Size"
  EXPECT_TRUE(has(run.x().wm_state(*window), "_NET_WM_STATE_MAXIMIZED_VERT"));

  // "front" on a window the user has minimized: it is shown again and has the focus.
  run.x().run({"xdotool", "windowminimize", *window});
  ASSERT_TRUE(eventually([&] { return has(run.x().wm_state(*window), "_NET_WM_STATE_HIDDEN"); }));
  next(ok);
  EXPECT_TRUE(eventually([&] {
    return !has(run.x().wm_state(*window), "_NET_WM_STATE_HIDDEN") &&
           same_window(active_window(run), *window);
  })) << active_window(run)
      << " " << *window;

  // "close" closes the last window, so the program ends.
  steps.release();
  EXPECT_TRUE(eventually([&] { return !run.running(); }, 15s)) << run.log();
}

// A page of the mock platform that reports what a further window's page sees before its own scripts.
std::string further_page(const std::string& name) {
  return R"(<!doctype html><script>
const seen = {kind: 'further', name: ')" +
         name + R"(', panel: window.__ZV_PANEL_URL, boot: typeof window.__ZV_BOOT_LANG,
              desktop: window.__ZELVI_DESKTOP__ === true, href: location.href};
(async () => {
  try { seen.ready = await window.__ZV_FW__.core.invoke('zelvi_window_ctl', {op: 'maximize'}); }
  catch (e) { seen.ready = String(e); }
  fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(seen)});
})();
</script>)";
}

TEST(OpenWindow, OpensFurtherWindowsOnThePanelHostAndBringsAnOpenLabelForward) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  Steps steps(run);
  run.server().on("GET", "/app/velto/game", test::Reply::text(200, "text/html", further_page("game")));
  run.server().on("GET", "/app/velto/other", test::Reply::text(200, "text/html", further_page("other")));
  run.server().on("GET", "/plain", test::Reply::text(200, "text/html", further_page("plain")));
  run.serve_report_page(std::string(kStepHelpers) + R"js(
(async () => {
  await step(0);
  report({kind: 'open', i: 0, answer: await call('zelvi_open_window',
      {url: '/app/velto/game?x=1'.replace(/^/, 'https://app.zelvi.localhost'), label: 'My Game #1',
       width: 200, height: 200, title: 'Game'})});
  await step(1);
  report({kind: 'open', i: 1, answer: await call('zelvi_open_window',
      {url: 'https://app.zelvi.localhost/app/velto/other', label: 'My Game #1', title: 'Not used'})});
  await step(2);
  const refused = {};
  for (const url of ['http://app.zelvi.localhost/app/velto/game', 'https://play.zelvi.localhost/app/velto/game',
                     '/app/velto/game'])
    refused[url] = (await call('zelvi_open_window', {url})).v;
  report({kind: 'open', i: 2, answer: refused});
  report({kind: 'open', i: 3, answer: await call('zelvi_open_window', {url: 'https://app.zelvi.localhost/plain'})});
})();
)js");
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto main = run.x().wait_for_window("Velto", 30s);
  ASSERT_TRUE(main) << run.log();
  const json ok{{"ok", true}, {"v", nullptr}};

  steps.release();
  ASSERT_EQ(reports_of(run, "open", 1).size(), 1u) << run.log();
  EXPECT_EQ(reports_of(run, "open", 1)[0]["answer"], ok);
  const auto game = run.x().wait_for_window("Game", 20s);
  ASSERT_TRUE(game) << run.log();
  EXPECT_TRUE(eventually([&] {
    const auto p = placement(run, *game);
    return p.width == 480 && p.height == 360;
  })) << placement(run, *game).width
      << "x" << placement(run, *game).height;
  // The further window's page sees the panel address as its address global, whatever page it opened.
  const auto seen = reports_of(run, "further", 1);
  ASSERT_EQ(seen.size(), 1u) << run.log();
  EXPECT_EQ(seen[0]["name"], "game");
  EXPECT_EQ(seen[0]["panel"], kPanel);
  EXPECT_EQ(seen[0]["boot"], "undefined");
  EXPECT_EQ(seen[0]["desktop"], true);  // the bridge script follows the address global
  EXPECT_EQ(seen[0]["href"], "https://app.zelvi.localhost/app/velto/game?x=1");
  // "MyGame1" is a label that no grant admits.
  EXPECT_EQ(seen[0]["ready"], "Command zelvi_window_ctl not allowed by ACL");
  run.x().screenshot(run.artifact_path("open-window-game.png"));

  // The user goes back to the main window; the same label again brings the game forward, unchanged.
  run.x().run({"xdotool", "windowactivate", *main});
  ASSERT_TRUE(eventually([&] { return same_window(active_window(run), *main); }));
  steps.release();
  ASSERT_EQ(reports_of(run, "open", 2).size(), 2u) << run.log();
  EXPECT_EQ(reports_of(run, "open", 2)[1]["answer"], ok);
  EXPECT_TRUE(eventually([&] { return same_window(active_window(run), *game); })) << active_window(run);
  EXPECT_TRUE(run.x().wait_for_window("Game", 1s));
  EXPECT_FALSE(run.x().wait_for_window("Not used", 1s));

  steps.release();
  auto last = reports_of(run, "open", 4);
  ASSERT_EQ(last.size(), 4u) << run.log();
  // The last two are sent one right after the other, and either may reach the server first.
  std::sort(last.begin(), last.end(), [](const json& a, const json& b) { return a["i"] < b["i"]; });
  EXPECT_EQ(last[2]["answer"],
            (json{{"http://app.zelvi.localhost/app/velto/game", "zelvi_open_window: foreign host refused"},
                  {"https://play.zelvi.localhost/app/velto/game", "zelvi_open_window: foreign host refused"},
                  {"/app/velto/game", "zelvi_open_window: bad address"}}));
  EXPECT_EQ(last[3]["answer"], ok);
  // Without a label or a title: "zelvi-game", titled "Zelvi", whose pages can call no command.
  ASSERT_TRUE(run.x().wait_for_window("Zelvi", 20s)) << run.log();
  const auto plain = reports_of(run, "further", 2);
  ASSERT_EQ(plain.size(), 2u) << run.log();
  EXPECT_EQ(plain[1]["name"], "plain");
  EXPECT_EQ(plain[1]["panel"], kPanel);
  EXPECT_EQ(plain[1]["ready"], "Command zelvi_window_ctl not allowed by ACL");
  // The page of the game window was never navigated elsewhere, nor was a refused address fetched.
  for (const auto& request : run.server().requests()) {
    EXPECT_NE(request.path, "/app/velto/other");
    EXPECT_FALSE(request.target.starts_with("/app/velto/game") && request.target != "/app/velto/game?x=1")
        << request.target;
  }
  EXPECT_TRUE(run.running());
}

struct Process {
  pid_t pid = 0;
  std::string state;
  std::vector<std::string> cmdline;
};

std::vector<std::string> nul_entries(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string entry; std::getline(in, entry, '\0');) out.push_back(entry);
  return out;
}

std::vector<Process> children_of(pid_t parent) {
  std::vector<Process> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    Process p;
    pid_t ppid = 0;
    if (!(rest >> p.state >> ppid) || ppid != parent) continue;
    p.pid = std::stoi(name);
    p.cmdline = nul_entries(entry.path() / "cmdline");
    out.push_back(std::move(p));
  }
  return out;
}

TEST(OpenAppWindow, StartsAnInstanceOfTheProgramOnTheNormalisedAddressAndLeavesNoZombie) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  Steps steps(run);
  run.server().on("GET", "/app/velto/second", test::Reply::text(200, "text/html", report_page()));
  run.serve_report_page(std::string(kStepHelpers) + R"js(
(async () => {
  if (location.pathname !== '/app/velto') return;
  await step(0);
  const answers = {};
  for (const url of ['https://APP.ZELVI.LOCALHOST/app/velto/second?n=1', 'http://app.zelvi.localhost/app/velto/second',
                     'https://play.zelvi.localhost/', 'second'])
    answers[url] = await call('zelvi_open_app_window', {url});
  report({kind: 'app', answers});
  await step(1);
  const more = [];
  for (let i = 0; i < 20; ++i) more.push(await call('zelvi_open_app_window', {url: 'https://app.zelvi.localhost/app/velto/second?n=' + (i + 2)}));
  report({kind: 'more', answers: more});
})();
)js");
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_TRUE(run.x().wait_for_window("Velto", 30s)) << run.log();
  const pid_t shell = run.pid();
  const std::string executable = fs::read_symlink("/proc/" + std::to_string(shell) + "/exe");
  // A started instance; matched by its argument too, since a child of the shell that has not yet run
  // its own program still shows the shell's command line.
  auto is_instance = [&](const Process& p) {
    return p.cmdline.size() >= 2 && p.cmdline[0] == executable &&
           p.cmdline[1].find("/second") != std::string::npos;
  };

  steps.release();
  const auto answers = reports_of(run, "app", 1);
  ASSERT_EQ(answers.size(), 1u) << run.log();
  const json ok{{"ok", true}, {"v", nullptr}};
  EXPECT_EQ(answers[0]["answers"],
            (json{{"https://APP.ZELVI.LOCALHOST/app/velto/second?n=1", ok},
                  {"http://app.zelvi.localhost/app/velto/second",
                   {{"ok", false}, {"v", "foreign host refused"}}},
                  {"https://play.zelvi.localhost/", {{"ok", false}, {"v", "foreign host refused"}}},
                  {"second", {{"ok", false}, {"v", "bad address"}}}}));

  // Exactly one new process of the program, with the one normalised argument, the shell's environment,
  // working directory and standard streams.
  const std::string normalised = "https://app.zelvi.localhost/app/velto/second?n=1";
  std::vector<Process> instances;
  ASSERT_TRUE(eventually([&] {
    instances.clear();
    for (auto& p : children_of(shell))
      if (is_instance(p)) instances.push_back(p);
    return !instances.empty();
  }));
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].cmdline, (std::vector<std::string>{executable, normalised}));
  const fs::path parent_proc = "/proc/" + std::to_string(shell),
                 child_proc = "/proc/" + std::to_string(instances[0].pid);
  EXPECT_EQ(fs::read_symlink(child_proc / "cwd"), fs::read_symlink(parent_proc / "cwd"));
  for (const char* fd : {"fd/0", "fd/1", "fd/2"})
    EXPECT_EQ(fs::read_symlink(child_proc / fd), fs::read_symlink(parent_proc / fd)) << fd;
  // The shell's environment as it was at its start, plus the rendering defaults that it set for itself.
  std::set<std::string> child_env;
  for (auto& e : nul_entries(child_proc / "environ")) child_env.insert(e);
  for (const auto& e : nul_entries(parent_proc / "environ")) EXPECT_TRUE(child_env.contains(e)) << e;
  EXPECT_TRUE(child_env.contains("WEBKIT_DISABLE_DMABUF_RENDERER=1"));

  // The second instance opens on that address: it is its start address.
  const auto second = reports_of(run, "early", 2, 60s);
  ASSERT_EQ(second.size(), 2u) << run.log();
  EXPECT_EQ(second[1]["href"], normalised);
  EXPECT_EQ(second[1]["panel"], normalised);
  ::kill(instances[0].pid, SIGTERM);

  // Twenty more starts; each instance is ended as soon as it is seen, and none is left behind as a zombie.
  steps.release();
  std::set<pid_t> seen;
  std::atomic<bool> watching{true};
  std::thread killer([&] {
    while (watching) {
      for (auto& p : children_of(shell))
        if (is_instance(p) && p.state != "Z") {
          seen.insert(p.pid);
          ::kill(p.pid, SIGKILL);
        }
      std::this_thread::sleep_for(20ms);
    }
  });
  const auto more = reports_of(run, "more", 1, 60s);
  EXPECT_TRUE(eventually([&] { return seen.size() >= 20; }, 20s)) << seen.size();
  watching = false;
  killer.join();
  ASSERT_EQ(more.size(), 1u) << run.log();
  EXPECT_EQ(more[0]["answers"], json(std::vector<json>(20, ok)));
  EXPECT_TRUE(eventually([&] {
    for (auto& p : children_of(shell))
      if (p.state == "Z" || is_instance(p)) return false;
    return true;
  })) << "a started instance remains a child of the shell";
  EXPECT_TRUE(run.running());
}

}  // namespace
}  // namespace zv::e2e
