// The command bridge as the real program's pages meet it: a page of the mock platform in the main
// window calls admitted and refused commands and framework modules and reports every answer; a
// cross-origin frame inside it has no page interface and can reach nothing.
#include <gtest/gtest.h>

#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Calls each command in turn and reports {name: {ok, v}} once all have answered.
constexpr const char* kCallEverything = R"js(
const calls = [
  ['zelvi_app_ready', {}],
  ['zelvi_gate_show', {}],
  ['sulo_devtools', {}],
  ['tts_stop', {}],
  ['TTS_STOP', {}],
  ['no_such_command', {}],
  ['plugin:window|inner_size', {}],
  ['plugin:window|is_maximized', {}],
  ['plugin:window|title', {}],
  ['plugin:window|set_size', {}],
  ['plugin:window|close', {}],
  ['plugin:window|start_dragging', {}],
  ['plugin:window|activity_name', {}],
  ['plugin:webview|get_all_webviews', {}],
  ['plugin:webview|internal_toggle_devtools', {}],
  ['plugin:webview|clear_all_browsing_data', {}],
  ['plugin:app|name', {}],
  ['plugin:app|version', {}],
  ['plugin:app|identifier', {}],
  ['plugin:app|app_hide', {}],
  ['plugin:tray|new', {}],
  ['plugin:path|basename', {path: '/a/b/c.txt'}],
  ['inner_size', {}],
];
(async () => {
  const out = {kind: 'answers', hasInterface: typeof window.__ZV_FW__ === 'object'};
  for (const [name, args] of calls) {
    try { out[name] = {ok: true, v: await window.__ZV_FW__.core.invoke(name, args)}; }
    catch (e) { out[name] = {ok: false, v: e}; }
  }
  report(out);
})();
)js";

json ok(json v) { return {{"ok", true}, {"v", std::move(v)}}; }
json refused(const std::string& text) { return {{"ok", false}, {"v", text}}; }

TEST(CommandBridge, TheMainWindowsPageGetsEachAnswerInTheOrderTheyAreDecided) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page(kCallEverything);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto reports = run.reports(2, 60s);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  const json& a = reports[1];
  ASSERT_EQ(a["kind"], "answers");
  EXPECT_EQ(a["hasInterface"], true);
  EXPECT_EQ(a["zelvi_app_ready"], ok(nullptr));
  EXPECT_EQ(a["zelvi_gate_show"], ok(nullptr));
  EXPECT_EQ(a["sulo_devtools"], refused("Command sulo_devtools not found"));
  EXPECT_EQ(a["tts_stop"], ok(nullptr));  // admitted, and answered by the shell
  EXPECT_EQ(a["TTS_STOP"], refused("Command TTS_STOP not allowed by ACL"));
  EXPECT_EQ(a["no_such_command"], refused("Command no_such_command not allowed by ACL"));
  EXPECT_EQ(a["plugin:window|is_maximized"], ok(true));
  EXPECT_EQ(a["plugin:window|title"], ok("Velto"));
  EXPECT_TRUE(a["plugin:window|inner_size"]["ok"]) << a["plugin:window|inner_size"];
  EXPECT_GT(a["plugin:window|inner_size"]["v"]["width"].get<int>(), 1280);  // maximized on 1920x1080
  for (const char* name : {"plugin:window|set_size", "plugin:window|close", "plugin:window|start_dragging",
                           "plugin:webview|clear_all_browsing_data", "plugin:app|app_hide", "inner_size"})
    EXPECT_EQ(a[name], refused(std::string("Command ") + name + " not allowed by ACL")) << name;
  EXPECT_EQ(a["plugin:window|activity_name"], refused("Command activity_name not found"));
  EXPECT_EQ(a["plugin:webview|internal_toggle_devtools"],
            refused("Command internal_toggle_devtools not found"));
  EXPECT_EQ(a["plugin:tray|new"], refused("plugin tray not found"));
  EXPECT_EQ(a["plugin:app|name"], ok("Zelvi-velto"));
  EXPECT_EQ(a["plugin:app|version"], ok("1.0.0"));
  EXPECT_EQ(a["plugin:app|identifier"], ok("io.zelvi.desktop.velto"));
  EXPECT_EQ(a["plugin:path|basename"], ok("c.txt"));
  EXPECT_TRUE(a["plugin:webview|get_all_webviews"]["ok"]) << a["plugin:webview|get_all_webviews"];
  EXPECT_TRUE(run.running());
}

TEST(CommandBridge, ACrossOriginFrameInTheMainWindowReachesNoCommand) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  // The frame is another origin of the same server: the mock platform's other product host.
  run.serve_report_page(
      "document.body.insertAdjacentHTML('beforeend', "
      "'<iframe src=\"https://play.zelvi.localhost/frame\"></iframe>');");
  run.server().on("GET", "/frame", test::Reply::text(200, "text/html", R"(<!doctype html><script>
(async () => {
  const out = {kind: 'frame', hasInterface: typeof window.__ZV_FW__, hasInternals: typeof window.__ZV_FW_INTERNALS__};
  try { parent.__ZV_FW__; out.parent = 'reachable'; } catch (e) { out.parent = 'blocked'; }
  // The channel's handler is there for every frame, but what a frame posts has no key.
  try { out.handler = await window.webkit.messageHandlers.zvfw.postMessage('["zelvi_app_ready",0,{}]'); }
  catch (e) { out.handler = 'refused: ' + e.message; }
  fetch('https://app.zelvi.localhost/report', {method: 'POST', mode: 'no-cors', body: JSON.stringify(out)});
})();
</script>)"));
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto reports = run.reports(2, 60s);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  const json& frame = reports[0]["kind"] == "frame" ? reports[0] : reports[1];
  EXPECT_EQ(frame["kind"], "frame");
  EXPECT_EQ(frame["hasInterface"], "undefined");
  EXPECT_EQ(frame["hasInternals"], "undefined");
  EXPECT_EQ(frame["parent"], "blocked");
  EXPECT_EQ(frame["handler"], "refused: invoke refused: not sent by the framework's page interface");
}

// Arguments nested as deep as JSON.stringify writes them, far deeper than the native side's stack could
// walk in copies and dumps.
constexpr const char* kDeepCalls = R"js(
function deep(n) { let v = []; for (let i = 1; i < n; ++i) v = [v]; return v; }
function deepest() {
  let low = 10000, high = 160000;
  while (high - low > 5000) {
    const mid = (low + high) >> 1;
    try { JSON.stringify(deep(mid)); low = mid; } catch (e) { high = mid; }
  }
  return low;
}
async function call(name, args) {
  try { return {ok: true, v: await window.__ZV_FW__.core.invoke(name, args)}; } catch (e) { return {ok: false, v: String(e)}; }
}
(async () => {
  const out = {kind: 'deep', depth: deepest()};
  out.emit = await call('plugin:event|emit', {event: 'x', payload: deep(out.depth)});
  out.image = await call('plugin:image|new', {rgba: deep(out.depth), width: 1, height: 1});
  // A lone surrogate, as JSON.stringify writes it, arrives as U+FFFD.
  out.surrogate = await call('plugin:path|basename', {path: '/x/a\ud800b'});
  out.after = await call('zelvi_app_ready', {});
  report(out);
})();
)js";

TEST(CommandBridge, ArgumentsNestedTooDeepAreRefusedAndTheProgramGoesOnAnswering) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page(kDeepCalls);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto reports = run.reports(2, 60s);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  const json& a = reports[1];
  ASSERT_EQ(a["kind"], "deep");
  EXPECT_GT(a["depth"].get<int>(), 20000);
  const std::string deeper = "the value is nested deeper than 512 arrays and objects";
  EXPECT_EQ(a["emit"], refused("invalid args `payload` for command `plugin:event|emit`: " + deeper));
  EXPECT_EQ(a["image"], refused("invalid args `rgba` for command `plugin:image|new`: " + deeper));
  EXPECT_EQ(a["surrogate"], ok("a\xef\xbf\xbd"
                               "b"));
  EXPECT_EQ(a["after"], ok(nullptr));
  EXPECT_TRUE(run.running());
}

}  // namespace
}  // namespace zv::e2e
