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
  EXPECT_EQ(a["plugin:webview|internal_toggle_devtools"], refused("Command internal_toggle_devtools not found"));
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
  run.serve_report_page("document.body.insertAdjacentHTML('beforeend', "
                        "'<iframe src=\"https://play.zelvi.localhost/frame\"></iframe>');");
  run.server().on("GET", "/frame", test::Reply::text(200, "text/html", R"(<!doctype html><script>
(async () => {
  const out = {kind: 'frame', hasInterface: typeof window.__ZV_FW__, hasInternals: typeof window.__ZV_FW_INTERNALS__};
  try { parent.__ZV_FW__; out.parent = 'reachable'; } catch (e) { out.parent = 'blocked'; }
  try {
    window.webkit.messageHandlers.zvfw.postMessage('{"cmd":"zelvi_app_ready"}');
    out.handler = 'posted';
  } catch (e) { out.handler = 'absent'; }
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
  EXPECT_EQ(frame["handler"], "absent");
}

// Forged calls, as any page can post them through the relay's event, with argument texts that
// JSON.stringify would never write: nested far deeper than the native side's stack could walk.
constexpr const char* kForgeDeepCalls = R"js(
const deep = (n) => '['.repeat(n) + ']'.repeat(n);
function forged(id, name, argsText) {
  return new Promise((resolve) => {
    document.addEventListener('zv-fw:answer', function on(e) {
      const answer = JSON.parse(e.detail);
      if (answer.id !== id) return;
      document.removeEventListener('zv-fw:answer', on);
      resolve({ok: answer.ok, v: answer.v});
    });
    document.dispatchEvent(new CustomEvent('zv-fw:call', {
      detail: '{"id":' + id + ',"c":' + JSON.stringify(name) + ',"a":' + argsText + '}'}));
  });
}
(async () => {
  const out = {kind: 'deep'};
  out.emit = await forged(900001, 'plugin:event|emit', '{"event":"x","payload":' + deep(100000) + '}');
  out.image = await forged(900002, 'plugin:image|new', '{"rgba":' + deep(200000) + ',"width":1,"height":1}');
  // A lone surrogate, as JSON.stringify writes it, arrives as U+FFFD.
  try { out.surrogate = await window.__ZV_FW__.core.invoke('plugin:path|basename', {path: '/x/a\ud800b'}); }
  catch (e) { out.surrogate = {error: e}; }
  try { out.after = await window.__ZV_FW__.core.invoke('zelvi_app_ready', {}); } catch (e) { out.after = {error: e}; }
  report(out);
})();
)js";

TEST(CommandBridge, ArgumentsNestedTooDeepAreRefusedAndTheProgramGoesOnAnswering) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page(kForgeDeepCalls);
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto reports = run.reports(2, 60s);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  const json& a = reports[1];
  ASSERT_EQ(a["kind"], "deep");
  const std::string deeper = "the value is nested deeper than 512 arrays and objects";
  EXPECT_EQ(a["emit"], refused("invalid args `payload` for command `plugin:event|emit`: " + deeper));
  EXPECT_EQ(a["image"], refused("invalid args `rgba` for command `plugin:image|new`: " + deeper));
  EXPECT_EQ(a["surrogate"], "a\xef\xbf\xbd" "b");
  EXPECT_EQ(a["after"], nullptr);
  EXPECT_TRUE(run.running());
}

}  // namespace
}  // namespace zv::e2e
