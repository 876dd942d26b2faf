// The command bridge end to end in the real web view: pages call through the page interface; calls
// without the key, from other frames and from windows or origins the table does not admit are refused.
#include <gtest/gtest.h>

#include <atomic>

#include "framework/bridge/global_api_script.h"
#include "framework/runtime/runtime.h"
#include "tests/framework/gtk_app.h"
#include "tests/framework/test_tables.h"
#include "tests/support/https_server.h"

namespace zv::fw {
namespace {

using nlohmann::json;
using test::GtkRun;

// The iframe has an opaque origin (sandboxed without same-origin): a cross-origin frame.
constexpr const char* frame_script = R"js(
var r = {};
r.global = typeof window.__ZV_FW__;
r.internals = typeof window.__ZV_FW_INTERNALS__;
r.handler = !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zvfw);
try { r.parentGlobal = typeof parent.__ZV_FW__; } catch (e) { r.parentGlobal = 'blocked'; }
try {
  parent.document.dispatchEvent(new CustomEvent('zv-fw:call', { detail: '{"id":99,"c":"test_echo","a":{}}' }));
  r.parentEvent = 'sent';
} catch (e) { r.parentEvent = 'blocked'; }
var answered = false;
document.addEventListener('zv-fw:answer', function () { answered = true; });
document.dispatchEvent(new CustomEvent('zv-fw:call', { detail: '{"id":98,"c":"test_echo","a":{}}' }));
setTimeout(function () { r.ownEvent = answered ? 'answered' : 'no answer'; parent.postMessage({ frameReport: r }, '*'); }, 300);
)js";

std::string bridge_page() {
  return std::string(R"html(<!doctype html><meta charset="utf-8"><title></title><body><script>
var frameScript = )html") + json(frame_script).dump() + R"html(;
(async function () {
  var fw = window.__ZV_FW__;
  var out = {};
  async function record(name, promise) {
    try { out[name] = { ok: true, v: await promise }; } catch (e) { out[name] = { ok: false, v: e }; }
  }
  out.global = typeof fw;
  out.handlerVisible = !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zvfw);
  await record('echo', fw.core.invoke('test_echo', { x: 1 }));
  await record('worker', fw.core.invoke('test_on_worker', { n: 2 }));
  await record('unlisted', fw.core.invoke('not_in_table'));
  await record('unhandled', fw.core.invoke('sulo_devtools'));
  await record('tray', fw.core.invoke('plugin:tray|new'));
  out.modules = {};
  Object.keys(fw).forEach(function (m) { out.modules[m] = Object.keys(fw[m]).length; });
  await record('title', fw.window.getCurrentWindow().title());
  await record('bytes', fw.core.invoke('test_echo', new Uint8Array([1, 2, 255])));
  try {
    var many = await Promise.all([1, 2, 3, 4, 5].map(function (n) { return fw.core.invoke('test_echo', { n: n }); }));
    out.parallel = many.map(function (m) { return m.n; });
  } catch (e) { out.parallel = e; }
  out.event = await new Promise(function (resolve) {
    fw.event.listen('test-event', function (e) { resolve(e.payload); })
      .then(function () { return fw.core.invoke('test_emit'); })
      .catch(function (e) { resolve({ error: e }); });
    setTimeout(function () { resolve('timeout'); }, 5000);
  });
  if (location.protocol === 'zv-app:') {
    out.frame = await new Promise(function (resolve) {
      window.addEventListener('message', function (e) { if (e.data && e.data.frameReport) resolve(e.data.frameReport); });
      var f = document.createElement('iframe');
      f.sandbox = 'allow-scripts';
      f.srcdoc = '<script>' + frameScript + '<\/script>';
      document.body.appendChild(f);
    });
  }
  document.title = 'done:' + JSON.stringify(out);
})();
</script></body>)html";
}

std::vector<std::string> admitted_names() {
  return {"test_echo", "test_on_worker", "test_emit", "sulo_devtools", "plugin:tray|new", "plugin:window|title",
          "plugin:event|listen"};
}

// The handler: "test_echo" answers with its arguments (bytes as a list) on the main thread,
// "test_on_worker" answers from a worker of the run time; every other name is not its own.
InvokeHandler test_handler(std::atomic<int>& echoes) {
  return [&echoes](InvokeRequest& call) {
    if (call.name == "test_echo") {
      ++echoes;
      if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.payload)) {
        call.responder.resolve(json{{"bytes", *bytes}});
      } else {
        call.responder.resolve(std::get<json>(call.payload));
      }
      return true;
    }
    if (call.name == "test_emit") {
      auto sent = call.app.emit("test-event", json{{"received", 3}, {"percent", -1}});
      call.responder.resolve(sent.has_value());
      return true;
    }
    if (call.name == "test_on_worker") {
      runtime::Runtime::global().spawn([responder = std::move(call.responder), on_main = call.app.is_main_thread()]() mutable {
        responder.resolve(json{{"worker", true}, {"dispatched_on_main", on_main}});
      });
      return true;
    }
    return false;
  };
}

GtkRun bridge_run(std::atomic<int>& echoes, std::vector<std::string> remote = {}) {
  GtkRun run({{"/bridge.html", bridge_page()}});
  run.context.config.global_page_interface = true;
  run.context.global_scripts = {std::string(global_api_script())};
  run.context.access_table = test::table_admitting(admitted_names(), remote, {"main"});
  run.builder.invoke_handler(test_handler(echoes));
  return run;
}

json wait_for_report(const WindowHandle& window) {
  std::string title = test::poll([&] { return test::page_title(window); },
                                 [](const std::string& t) { return t.starts_with("done:"); });
  if (!title.starts_with("done:")) return json{{"no report", title}};
  return json::parse(title.substr(5), nullptr, false);
}

// Runs a script function in the framework's own script world (where the channel's handler lives) and
// returns its awaited result as text.
std::string in_channel_world(const WindowHandle& window, const std::string& body) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  (void)window.with_webview([promise, body](NativeWebView native) {
    webkit_web_view_call_async_javascript_function(
        gtk::web_view_of(native), body.c_str(), -1, nullptr, "zv-fw", nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<std::promise<std::string>>> p(static_cast<std::shared_ptr<std::promise<std::string>>*>(data));
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (!value) {
            (*p)->set_value(std::string("error: ") + (error ? error->message : "?"));
            g_clear_error(&error);
            return;
          }
          gchar* text = jsc_value_to_string(value);
          (*p)->set_value(text ? text : "");
          g_free(text);
          g_object_unref(value);
        },
        new std::shared_ptr<std::promise<std::string>>(promise));
  });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "no result";
  return future.get();
}

TEST(GtkBridge, ALocalPageCallsAdmittedAndRefusedCommandsAndEachCallIsAnsweredOnce) {
  std::atomic<int> echoes{0};
  auto run = bridge_run(echoes);
  json report, other_report;
  run.builder.setup(test::opening({
      {.label = "main", .address = WindowAddress::app("bridge.html"), .title = "Test title"},
      {.label = "other", .address = WindowAddress::app("bridge.html"), .title = "Test title"},
  }));
  int code = run.run([&](AppHandle app) {
    report = wait_for_report(*app.get_window("main"));
    other_report = wait_for_report(*app.get_window("other"));
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  auto ok = [](json v) { return json{{"ok", true}, {"v", v}}; };
  auto no = [](std::string v) { return json{{"ok", false}, {"v", v}}; };
  EXPECT_EQ(report["global"], "object");
  EXPECT_EQ(report["handlerVisible"], false);  // the page's own world has no handle on the channel
  EXPECT_EQ(report["echo"], ok({{"x", 1}}));
  EXPECT_EQ(report["worker"], ok({{"worker", true}, {"dispatched_on_main", true}}));
  EXPECT_EQ(report["unlisted"], no("Command not_in_table not allowed by ACL"));
  EXPECT_EQ(report["unhandled"], no("Command sulo_devtools not found"));
  EXPECT_EQ(report["tray"], no("plugin tray not found"));
  // The page interface's functions per module: the tray's and the menu's are all their commands.
  EXPECT_EQ(report["modules"]["tray"], 12);
  EXPECT_EQ(report["modules"]["menu"], 22);
  EXPECT_EQ(report["title"], ok("Test title"));
  EXPECT_EQ(report["bytes"], ok({{"bytes", {1, 2, 255}}}));
  EXPECT_EQ(report["parallel"], json({1, 2, 3, 4, 5}));
  EXPECT_EQ(report["event"], (json{{"received", 3}, {"percent", -1}}));
  // The cross-origin frame has no page interface and cannot reach the top frame's.
  EXPECT_EQ(report["frame"], (json{{"global", "undefined"}, {"internals", "undefined"}, {"handler", false},
                                   {"parentGlobal", "blocked"}, {"parentEvent", "blocked"}, {"ownEvent", "no answer"}}));
  // The window "other" is admitted by no grant: every call of it is refused by the table.
  EXPECT_EQ(other_report["echo"], no("Command test_echo not allowed by ACL"));
  EXPECT_EQ(other_report["tray"], no("Command plugin:tray|new not allowed by ACL"));
  EXPECT_EQ(other_report["event"], (json{{"error", "Command plugin:event|listen not allowed by ACL"}}));
  // main: echo, bytes and five parallel calls; nothing from the frame, nothing from "other".
  EXPECT_EQ(echoes, 7);
}

TEST(GtkBridge, MessagesWithoutTheInvokeKeyAreRefused) {
  std::atomic<int> echoes{0};
  auto run = bridge_run(echoes);
  std::string no_key, wrong_key, not_text, page_world;
  run.builder.setup(test::opening({{.label = "main", .address = WindowAddress::app("bridge.html")}}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    wait_for_report(w);
    int before = echoes;
    no_key = in_channel_world(w, R"(return await window.webkit.messageHandlers.zvfw.postMessage(
        JSON.stringify({ id: 1, c: 'test_echo', a: {} }));)");
    wrong_key = in_channel_world(w, R"(return await window.webkit.messageHandlers.zvfw.postMessage(
        JSON.stringify({ id: 1, c: 'test_echo', a: {}, k: '0123456789abcdef0123456789abcdef' }));)");
    not_text = in_channel_world(w, R"(try { return await window.webkit.messageHandlers.zvfw.postMessage({ c: 'test_echo' }); }
        catch (e) { return 'rejected: ' + e; })");
    echoes -= before;
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  std::string refused = R"({"ok":false,"v":"invoke refused: not sent by the framework's page interface"})";
  EXPECT_EQ(no_key, refused);
  EXPECT_EQ(wrong_key, refused);
  EXPECT_EQ(not_text.rfind("rejected: ", 0), 0u) << not_text;
  EXPECT_EQ(echoes, 0);
}

TEST(GtkBridge, ARemotePageIsCheckedAgainstTheRemoteOriginsOfTheTable) {
  // A real HTTPS server on loopback; the web view trusts its certificate for the two test hosts.
  zv::test::HttpsServer server;
  server.on("GET", "/remote.html", zv::test::Reply::text(200, "text/html", bridge_page()));
  std::string port = std::to_string(server.port());

  std::atomic<int> echoes{0};
  auto run = bridge_run(echoes, {"https://127.0.0.1:" + port});
  run.builder.trust({.pem_file = server.cert_pem_path(), .hosts = {"127.0.0.1", "localhost"}});
  json admitted, refused;
  std::string admitted_address;
  run.builder.setup(test::opening({{.label = "main",
                                     .address = WindowAddress::external(server.url("127.0.0.1") + "/remote.html"),
                                     .title = "Test title"}}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    admitted = wait_for_report(w);
    admitted_address = w.url().value_or("");
    // The same page under another host of the same server is another origin, which no grant names.
    ASSERT_TRUE(w.eval("document.title = ''"));
    test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t.empty(); });
    ASSERT_TRUE(w.navigate(server.url("localhost") + "/remote.html"));
    refused = wait_for_report(w);
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(admitted_address, server.url("127.0.0.1") + "/remote.html");
  EXPECT_EQ(admitted["echo"], (json{{"ok", true}, {"v", {{"x", 1}}}}));
  EXPECT_EQ(admitted["title"], (json{{"ok", true}, {"v", "Test title"}}));
  EXPECT_EQ(refused["echo"], (json{{"ok", false}, {"v", "Command test_echo not allowed by ACL"}}));
}

TEST(GtkBridge, WhileANewPageLoadsTheCallerIsStillThePageShown) {
  // The page on "localhost", which no grant names, is sent towards the admitted host, once by itself and
  // once by the framework, and the reply is held back; meanwhile the page calls. It is judged by its own
  // address both times, though the web view already names the target of a load that the framework
  // started. A same-document navigation moves the address at once.
  zv::test::HttpsServer server;
  zv::test::Reply held = zv::test::Reply::text(200, "text/html", "<!doctype html><title>arrived</title>");
  held.head_delay = std::chrono::milliseconds(8000);
  server.on("GET", "/held.html", held);
  std::string target = server.url("127.0.0.1") + "/held.html";
  std::string start = server.url("localhost") + "/start.html";
  server.on("GET", "/start.html", zv::test::Reply::text(200, "text/html", R"html(<!doctype html><title></title><script>
function call(tag) {
  window.__ZV_FW__.core.invoke('test_echo', {}).then(
    function () { document.title = tag + ':admitted'; }, function (e) { document.title = tag + ':' + e; });
}
window.addEventListener('load', function () {
  history.replaceState(null, '', '/start.html#moved');
  location.href = )html" + json(target + "?by-page").dump() + R"html(;
  setTimeout(function () { call('by-page'); }, 400);
});
</script>)html"));

  std::atomic<int> echoes{0};
  auto run = bridge_run(echoes, {"https://127.0.0.1:" + std::to_string(server.port())});
  run.builder.trust({.pem_file = server.cert_pem_path(), .hosts = {"127.0.0.1", "localhost"}});
  std::string by_page, by_framework, address_by_page, address_by_framework;
  run.builder.setup(test::opening({{.label = "main", .address = WindowAddress::external(start)}}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    auto answer = [&](std::string tag) {
      return test::poll([&] { return test::page_title(w); }, [&](const std::string& t) { return t.starts_with(tag + ":"); });
    };
    by_page = answer("by-page");
    address_by_page = w.url().value_or("");
    ASSERT_TRUE(w.navigate(target + "?by-framework"));
    server.wait_for_requests(3, std::chrono::seconds(5));
    ASSERT_TRUE(w.eval("call('by-framework')"));
    by_framework = answer("by-framework");
    address_by_framework = w.url().value_or("");
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(by_page, "by-page:Command test_echo not allowed by ACL");
  EXPECT_EQ(by_framework, "by-framework:Command test_echo not allowed by ACL");
  EXPECT_EQ(echoes, 0);
  EXPECT_EQ(address_by_page, start + "#moved");
  EXPECT_EQ(address_by_framework, start + "#moved");
  EXPECT_EQ(server.request_count(), 3u);  // both loads were under way
}

// Drag regions, pressed as the toolkit reports presses to the page (event.detail counts the presses of
// a double press). The page records each call the framework's internals send and each answer.
constexpr const char* drag_page = R"html(<!doctype html><title></title><body>
<div id="bar" data-zv-drag-region style="height:40px"><span id="inner">title</span></div><div id="plain">x</div>
<script>
var seen = [];
document.addEventListener('zv-fw:call', function (e) { seen.push(JSON.parse(e.detail).c); });
document.addEventListener('zv-fw:answer', function (e) { var a = JSON.parse(e.detail); seen.push(a.ok ? 'ok' : a.v); });
function press(id, button, detail) {
  document.getElementById(id).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: button, detail: detail }));
}
function report() { setTimeout(function () { document.title = 'drag:' + JSON.stringify(seen); seen = []; }, 300); }
document.title = 'ready';
</script></body>)html";

TEST(GtkBridge, DragRegionsAskForADragOnASinglePressAndTheMaximizeToggleOnADoublePress) {
  GtkRun run({{"/drag.html", drag_page}});
  // As in the application's table: the toggle is admitted, the drag is not.
  run.context.access_table = test::table_admitting({"plugin:window|internal_toggle_maximize"}, {}, {"main"});
  run.builder.setup(test::opening({{.label = "main", .address = WindowAddress::app("drag.html")}}));
  std::vector<std::string> reports;
  std::vector<bool> maximized;
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t == "ready"; });
    auto step = [&](const std::string& presses) {
      EXPECT_TRUE(w.eval(presses + "; report();"));
      reports.push_back(test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t.starts_with("drag:"); }));
      EXPECT_TRUE(w.eval("document.title = ''"));
      test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t.empty(); });
    };
    step("press('inner', 0, 1)");  // a single press, on an element inside the region
    maximized.push_back(w.is_maximized().value_or(true));
    step("press('bar', 0, 1); press('bar', 0, 2)");  // a double press: its first press, then its second
    maximized.push_back(test::poll([&] { return w.is_maximized().value_or(false); }, [](bool m) { return m; }));
    step("press('plain', 0, 2); press('bar', 2, 1); press('bar', 1, 2)");  // outside; other buttons
    maximized.push_back(w.is_maximized().value_or(false));
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  const std::string refused = "Command plugin:window|start_dragging not allowed by ACL";
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "drag:" + json({"plugin:window|start_dragging", refused}).dump(),
                         "drag:" + json({"plugin:window|start_dragging", "plugin:window|internal_toggle_maximize", refused, "ok"}).dump(),
                         "drag:[]",
                     }));
  EXPECT_EQ(maximized, (std::vector<bool>{false, true, true}));
}

TEST(GtkTrust, TrustedCertificatesHoldForTheirHostsOnly) {
  zv::test::HttpsServer server;
  server.on("GET", "/page.html", zv::test::Reply::text(200, "text/html", "<!doctype html><title>reached</title>"));
  GtkRun run;
  run.builder.trust({.pem_file = server.cert_pem_path(), .hosts = {"localhost"}});
  std::string trusted, untrusted;
  run.builder.setup(test::opening({
      {.label = "trusted", .address = WindowAddress::external(server.url("localhost") + "/page.html")},
      {.label = "untrusted", .address = WindowAddress::external(server.url("127.0.0.1") + "/page.html")},
  }));
  int code = run.run([&](AppHandle app) {
    trusted = test::wait_for_title(*app.get_window("trusted"));
    // The untrusted page never loads; by the time the trusted one has, its load has long failed.
    server.wait_for_requests(1, std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    untrusted = test::page_title(*app.get_window("untrusted"));
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(trusted, "reached");
  EXPECT_NE(untrusted, "reached");
}

TEST(GtkTrust, AnUnreadableCertificateFileFailsTheBuild) {
  GtkRun run;
  run.builder.trust({.pem_file = "/nonexistent/ca.pem", .hosts = {"localhost"}});
  EXPECT_EQ(run.run(nullptr), -1);
  EXPECT_NE(run.build_error.find("cannot read the trusted certificates /nonexistent/ca.pem"), std::string::npos)
      << run.build_error;
}

}  // namespace
}  // namespace zv::fw
