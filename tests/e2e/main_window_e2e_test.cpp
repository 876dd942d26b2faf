// The real program opens its main window maximized on a page of the loopback platform, with its page
// globals set before the page's own scripts run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "tests/e2e/eventually.h"
#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;

bool has(const std::vector<std::string>& atoms, const std::string& atom) {
  return std::ranges::find(atoms, atom) != atoms.end();
}

using zv::test::eventually;

// The environments of the processes whose parent is `parent`, as the kernel shows them: what each child
// was started with.
std::vector<std::map<std::string, std::string>> environments_of_children(pid_t parent) {
  std::vector<std::map<std::string, std::string>> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": the command may hold blanks and parentheses, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t ppid = 0;
    if (!(rest >> state >> ppid) || ppid != parent) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> variables;
    std::istringstream entries(all);
    for (std::string pair; std::getline(entries, pair, '\0');) {
      const auto equals = pair.find('=');
      if (equals != std::string::npos) variables[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    out.push_back(std::move(variables));
  }
  return out;
}

TEST(MainWindow, OpensMaximizedOnTheStartAddressWithItsPageGlobals) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page();
  run.set_installer_language("1065");
  const std::string start = run.app_url("/app/velto?standalone=1&from=e2e");
  ASSERT_TRUE(run.start({start}));

  const auto reports = run.reports(1, 60s);
  ASSERT_EQ(reports.size(), 1u) << run.log();
  EXPECT_EQ(reports[0]["panel"], start);
  EXPECT_EQ(reports[0]["boot"], "fa");

  const auto window = run.x().wait_for_window("Velto", 20s);
  ASSERT_TRUE(window) << run.log();
  EXPECT_TRUE(eventually([&] {
    const auto state = run.x().wm_state(*window);
    return has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && has(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  }));
  run.x().screenshot(run.artifact_path("main-window-maximized.png"));

  // Restored, the window takes its inner size.
  run.x().run({"wmctrl", "-i", "-r", *window, "-b", "remove,maximized_vert,maximized_horz"});
  EXPECT_TRUE(eventually([&] {
    const auto g = run.x().geometry(*window);
    return g.width == 1280 && g.height == 800;
  })) << run.x().geometry(*window).width
      << "x" << run.x().geometry(*window).height;
  run.x().screenshot(run.artifact_path("main-window-restored.png"));

  // It cannot be made smaller than its minimum.
  EXPECT_NE(run.x().property(*window, "WM_NORMAL_HINTS").find("minimum size: 480 by 360"), std::string::npos)
      << run.x().property(*window, "WM_NORMAL_HINTS");
  run.x().run({"xdotool", "windowsize", *window, "100", "100"});
  std::this_thread::sleep_for(500ms);
  const auto small = run.x().geometry(*window);
  EXPECT_GE(small.width, 480);
  EXPECT_GE(small.height, 360);
  EXPECT_TRUE(run.running());
}

TEST(MainWindow, RenderingDefaultsReachTheWebProcessesAndAGivenValueIsKept) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page();
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}, {"WEBKIT_DISABLE_DMABUF_RENDERER=0"}));
  ASSERT_EQ(run.reports(1, 60s).size(), 1u) << run.log();

  // The page was rendered, so the web processes exist; each was started from the program's environment.
  const auto children = environments_of_children(run.pid());
  ASSERT_FALSE(children.empty());
  for (const auto& variables : children) {
    const auto value = [&](const std::string& name) {
      const auto found = variables.find(name);
      return found == variables.end() ? std::string("(unset)") : found->second;
    };
    EXPECT_EQ(value("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
    EXPECT_EQ(value("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
  }
}

TEST(MainWindow, TitleIsPersianUnderAPersianInterface) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page();
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}, {"LANG=fa_IR.UTF-8"}));
  ASSERT_EQ(run.reports(1, 60s).size(), 1u) << run.log();
  const auto window = run.x().wait_for_window("ولتو", 20s);
  ASSERT_TRUE(window) << run.log();
  EXPECT_NE(run.x().property(*window, "_NET_WM_NAME").find("\"ولتو\""), std::string::npos);
  // Without a registry value the boot language is empty.
  EXPECT_EQ(run.reports(1, 1s)[0]["boot"], "");
}

TEST(MainWindow, AStartArgumentOnAnotherHostGivesThePanelAddress) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  // The window opens the panel address instead; the mock platform serves no panel page, so only that
  // one request arrives.
  ASSERT_TRUE(run.start({"https://play.zelvi.localhost/"}));
  const auto window = run.x().wait_for_window("Velto", 30s);
  ASSERT_TRUE(window) << run.log();
  ASSERT_TRUE(run.server().wait_for_requests(1, 20s));
  for (const auto& request : run.server().requests())
    EXPECT_EQ(request.target, "/app/velto?standalone=1&sv=1.0.0.8");
}

TEST(MainWindow, ADoublePressOnADragRegionTogglesMaximizedAndASinglePressMovesNothing) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page(
      "document.body.insertAdjacentHTML('afterbegin', '<div data-zv-drag-region "
      "style=\"position:fixed;left:0;top:0;width:100%;height:120px;background:#345\"></div>');");
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_EQ(run.reports(1, 60s).size(), 1u) << run.log();
  const auto window = run.x().wait_for_window("Velto", 20s);
  ASSERT_TRUE(window);
  const auto maximized = [&] { return has(run.x().wm_state(*window), "_NET_WM_STATE_MAXIMIZED_VERT"); };
  ASSERT_TRUE(eventually(maximized));
  std::this_thread::sleep_for(500ms);

  run.x().run({"xdotool", "mousemove", "--window", *window, "300", "60", "click", "1"});
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(maximized()) << "a single press changed the window";

  run.x().run({"xdotool", "mousemove", "--window", *window, "300", "60", "click", "--repeat", "2", "--delay",
               "60", "1"});
  EXPECT_TRUE(eventually([&] { return !maximized(); })) << "the double press did not restore the window";
  std::this_thread::sleep_for(1s);  // the restored page lays itself out anew
  run.x().run({"xdotool", "mousemove", "--window", *window, "300", "60", "click", "--repeat", "2", "--delay",
               "60", "1"});
  EXPECT_TRUE(eventually(maximized)) << "the second double press did not maximize the window again";
}

}  // namespace
}  // namespace zv::e2e
