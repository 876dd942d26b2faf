// The command bridge end to end in the real web view: pages call through the page interface; calls
// without the key, from other frames and from windows or origins the table does not admit are refused.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <utility>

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
constexpr const char* kFrameScript = R"js(
(async function () {
  var r = {};
  r.global = typeof window.__ZV_FW__;
  r.internals = typeof window.__ZV_FW_INTERNALS__;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zvfw;
  r.handler = !!handler;
  try { r.parentGlobal = typeof parent.__ZV_FW__; } catch (e) { r.parentGlobal = 'blocked'; }
  // The handler is there for every frame; without the key nothing it posts counts.
  try { r.post = await handler.postMessage('0123456789abcdef0123456789abcdef["test_echo",0,{}]'); }
  catch (e) { r.post = 'rejected: ' + e.message; }
  parent.postMessage({ frameReport: r }, '*');
})();
)js";

std::string bridge_page() {
  return std::string(R"html(<!doctype html><meta charset="utf-8"><title></title><body><script>
var frameScript = )html") +
         json(kFrameScript).dump() + R"html(;
(async function () {
  var fw = window.__ZV_FW__;
  var out = {};
  async function record(name, promise) {
    try { out[name] = { ok: true, v: await promise }; } catch (e) { out[name] = { ok: false, v: e }; }
  }
  out.global = typeof fw;
  // The page's own scripts can post to the handler, but have no key.
  out.ownPost = await window.webkit.messageHandlers.zvfw.postMessage('["test_echo",0,{}]').then(
      null, function (e) { return 'rejected: ' + e.message; });
  await record('echo', fw.core.invoke('test_echo', { x: 1 }));
  await record('worker', fw.core.invoke('test_on_worker', { n: 2 }));
  await record('unlisted', fw.core.invoke('not_in_table'));
  await record('unhandled', fw.core.invoke('sulo_devtools'));
  await record('tray', fw.core.invoke('plugin:tray|new'));
  out.modules = {};
  Object.keys(fw).forEach(function (m) { out.modules[m] = Object.keys(fw[m]).length; });
  await record('title', fw.window.getCurrentWindow().title());
  await record('bytes', fw.core.invoke('test_echo', new Uint8Array([1, 2, 255])));
  // Null goes back as itself, from the main thread and from a worker; the text "null" stays a text.
  // (Left out when refused: the report is the page's title, which WebKit cuts at 1000 characters.)
  out.nulls = await Promise.all([fw.core.invoke('test_echo', null), fw.core.invoke('test_echo_on_worker', null),
                                 fw.core.invoke('test_echo', 'null')]).catch(function () {});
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
  return {"test_echo",     "test_on_worker",  "test_echo_on_worker", "test_emit",
          "sulo_devtools", "plugin:tray|new", "plugin:window|title", "plugin:event|listen"};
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
    if (call.name == "test_echo_on_worker") {
      runtime::Runtime::global().spawn(
          [responder = std::move(call.responder), args = std::get<json>(call.payload)]() mutable {
            responder.resolve(std::move(args));
          });
      return true;
    }
    if (call.name == "test_on_worker") {
      runtime::Runtime::global().spawn(
          [responder = std::move(call.responder), on_main = call.app.is_main_thread()]() mutable {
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

json wait_for_report(const WindowHandle& window, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  std::string title = test::poll([&] { return test::page_title(window); },
                                 [](const std::string& t) { return t.starts_with("done:"); }, limit);
  if (!title.starts_with("done:")) return json{{"no report", title}};
  return json::parse(title.substr(5), nullptr, false);
}

// What a page run alone in the window "main" reported in its title.
struct PageReport {
  int code;
  std::string build_error;
  json report;
};

// Serves `page` as `name` from memory, opens it in the window "main" of a bridge run and waits `limit` for
// its report; the run itself ends within `run_limit`.
PageReport run_page(std::atomic<int>& echoes, const std::string& name, const char* page,
                    std::chrono::seconds limit = std::chrono::seconds(20),
                    std::chrono::seconds run_limit = std::chrono::seconds(60)) {
  auto run = bridge_run(echoes);
  run.context.assets =
      std::make_shared<test::MemoryAssets>(std::map<std::string, std::string>{{"/" + name, page}});
  json report;
  run.builder.setup(test::opening({{.label = "main", .address = WindowAddress::app(name)}}));
  const int code = run.run(
      [&](AppHandle app) {
        report = wait_for_report(*app.get_window("main"), limit);
        app.exit(0);
      },
      run_limit);
  return {code, run.build_error, std::move(report)};
}

// Runs a script function in the page's world (where the channel's handler lives) and returns its awaited
// result as text.
std::string in_page_world(const WindowHandle& window, const std::string& body) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  (void)window.with_webview([promise, body](NativeWebView native) {
    webkit_web_view_call_async_javascript_function(
        gtk::web_view_of(native), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<std::promise<std::string>>> p(
              static_cast<std::shared_ptr<std::promise<std::string>>*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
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
  const std::string refused_text = "rejected: invoke refused: not sent by the framework's page interface";
  EXPECT_EQ(report["ownPost"], refused_text);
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
  EXPECT_EQ(report["nulls"], json({nullptr, nullptr, "null"}));
  EXPECT_EQ(report["parallel"], json({1, 2, 3, 4, 5}));
  EXPECT_EQ(report["event"], (json{{"received", 3}, {"percent", -1}}));
  // The cross-origin frame has no page interface and cannot reach the top frame's.
  EXPECT_EQ(report["frame"], (json{{"global", "undefined"},
                                   {"internals", "undefined"},
                                   {"handler", true},
                                   {"parentGlobal", "blocked"},
                                   {"post", refused_text}}));
  // The window "other" is admitted by no grant: every call of it is refused by the table.
  EXPECT_EQ(other_report["echo"], no("Command test_echo not allowed by ACL"));
  EXPECT_FALSE(other_report.contains("nulls"));
  EXPECT_EQ(other_report["tray"], no("Command plugin:tray|new not allowed by ACL"));
  EXPECT_EQ(other_report["event"], (json{{"error", "Command plugin:event|listen not allowed by ACL"}}));
  // main: echo, bytes, two nulls and five parallel calls; nothing from the frame, nothing from "other".
  EXPECT_EQ(echoes, 9);
}

// Events are data of the application: a page whose `listen` the table refuses gets none, even with a
// listener slipped into the page interface's internals behind the framework's back.
TEST(GtkBridge, AnEventReachesOnlyPagesWhoseListenWasAdmitted) {
  std::atomic<int> echoes{0};
  auto run = bridge_run(echoes);
  std::string main_listen, other_listen, main_seen, other_seen;
  run.builder.setup(test::opening({
      {.label = "main", .address = WindowAddress::app("bridge.html")},
      {.label = "other", .address = WindowAddress::app("bridge.html")},
  }));
  int code = run.run([&](AppHandle app) {
    WindowHandle main = *app.get_window("main");
    WindowHandle other = *app.get_window("other");
    wait_for_report(main);
    wait_for_report(other);
    // Each page asks to listen, and also slips a listener of its own into the internals.
    const std::string listen = R"(window.seen = [];
        window.__ZV_FW_INTERNALS__.addListener('late-event', function (e) { window.seen.push(e.payload); });
        try { await window.__ZV_FW__.event.listen('late-event', function () {}); return 'admitted'; }
        catch (e) { return String(e); })";
    main_listen = in_page_world(main, listen);
    other_listen = in_page_world(other, listen);
    (void)app.emit("late-event", json{{"n", 1}});
    (void)app.emit_to("other", "late-event", json{{"n", 2}});
    (void)app.emit_to("main", "late-event", json{{"n", 3}});
    // Scripts run in a web view in the order they were sent, so these read after the events' scripts.
    main_seen = in_page_world(main, "return JSON.stringify(window.seen);");
    other_seen = in_page_world(other, "return JSON.stringify(window.seen);");
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(main_listen, "admitted");
  EXPECT_EQ(other_listen, "Command plugin:event|listen not allowed by ACL");
  EXPECT_EQ(main_seen, R"([{"n":1},{"n":3}])");
  EXPECT_EQ(other_seen, "[]");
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
    no_key = in_page_world(w, R"(try { return await window.webkit.messageHandlers.zvfw.postMessage(
        JSON.stringify(['test_echo', 0, {}])); } catch (e) { return 'rejected: ' + e.message; })");
    wrong_key = in_page_world(w, R"(try { return await window.webkit.messageHandlers.zvfw.postMessage(
        '0123456789abcdef0123456789abcdef' + JSON.stringify(['test_echo', 0, {}])); }
        catch (e) { return 'rejected: ' + e.message; })");
    not_text = in_page_world(
        w, R"(try { return await window.webkit.messageHandlers.zvfw.postMessage({ c: 'test_echo' }); }
        catch (e) { return 'rejected: ' + e; })");
    echoes -= before;
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  std::string refused = "rejected: invoke refused: not sent by the framework's page interface";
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
  run.builder.setup(
      test::opening({{.label = "main",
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
  server.on(
      "GET",
      "/start.html", zv::test::Reply::text(200, "text/html", R"html(<!doctype html><title></title><script>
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
      return test::poll([&] { return test::page_title(w); },
                        [&](const std::string& t) { return t.starts_with(tag + ":"); });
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

// A hostile page: before it calls, it replaces or wraps every built-in a call could touch (each keeping a
// record of every text it sees), puts setters on Object.prototype and Array.prototype, reads the text of
// every function the framework hands it, looks at stacks and callers from inside its own toJSON, lists the
// message handlers, posts to the channel's handler itself and forges relay events. No text it ever sees
// holds anything like the invoke key, and its calls are answered as always.
constexpr const char* kHostilePage = R"html(<!doctype html><meta charset="utf-8"><title></title><script>
(async function () {
  var apply = Reflect.apply, test = RegExp.prototype.test, toText = Function.prototype.toString;
  var originalStringify = JSON.stringify, keep = Reflect.defineProperty;
  var seen = [], noting = false;
  function note(v) {
    if (noting) return;
    noting = true;
    try {
      var text = typeof v === 'string' ? v : typeof v === 'function' ? apply(toText, v, [])
               : v && typeof v === 'object' ? apply(originalStringify, JSON, [v]) : undefined;
      if (typeof text === 'string') keep(seen, seen.length, { value: text, enumerable: true, configurable: true });
    } catch (e) {}
    noting = false;
  }
  function wrap(owner, name) {
    var original = owner[name];
    if (typeof original !== 'function') return;
    try {
      Object.defineProperty(owner, name, { configurable: true, writable: true, value: function () {
        note(this);
        for (var i = 0; i < arguments.length; ++i) note(arguments[i]);
        var result = apply(original, this, arguments);
        note(result);
        return result;
      } });
    } catch (e) {}
  }
  var handler = window.webkit.messageHandlers.zvfw;
  [[JSON, 'stringify'], [JSON, 'parse'], [String.prototype, 'concat'], [String.prototype, 'slice'],
   [String.prototype, 'substring'], [String.prototype, 'indexOf'], [String, 'fromCharCode'], [window, 'String'],
   [Array.prototype, 'join'], [Array.prototype, 'push'], [Function.prototype, 'call'], [Function.prototype, 'apply'],
   [Function.prototype, 'bind'], [Promise.prototype, 'then'], [Promise.prototype, 'catch'], [Promise, 'resolve'],
   [Promise, 'reject'], [Map.prototype, 'set'], [Map.prototype, 'get'], [Map.prototype, 'delete'],
   [EventTarget.prototype, 'dispatchEvent'], [EventTarget.prototype, 'addEventListener'], [RegExp.prototype, 'exec'],
   [window, 'btoa'], [Object, 'defineProperty'], [Object, 'freeze'], [Object, 'keys'], [Object, 'getPrototypeOf'],
   [Uint8Array.prototype, 'subarray'], [handler, 'postMessage'], [Object.getPrototypeOf(handler), 'postMessage']
  ].forEach(function (p) { wrap(p[0], p[1]); });
  ['k', 'key', 'KEY', 'id', 'c', 'a', 'b', 'detail', 'resolve', 'reject', 'message', 'text'].forEach(function (name) {
    Object.defineProperty(Object.prototype, name, { configurable: true, get: function () { note(this); },
                                                    set: function (v) { note(v); } });
  });
  for (var i = 0; i < 6; ++i) {
    Object.defineProperty(Array.prototype, i, { configurable: true, get: function () { note(this); },
                                                set: function (v) { note(v); } });
  }
  Object.defineProperty(Object.prototype, 'then', { configurable: true, get: function () { note(this); } });

  var internals = window.__ZV_FW_INTERNALS__, fw = window.__ZV_FW__;
  [internals, fw, fw.core, fw.event, fw.window, fw.image].forEach(function (o) {
    Object.keys(o).forEach(function (name) { note(o[name]); });
  });
  var spy = { toJSON: function spyToJSON() {
    note(new Error().stack);
    try { note(spyToJSON.caller); } catch (e) { note(String(e)); }
    return { spied: true };
  } };
  document.addEventListener('zv-fw:answer', function (e) { note(e.detail); });
  document.dispatchEvent(new CustomEvent('zv-fw:call', { detail: '{"id":1,"c":"test_echo","a":{}}' }));
  document.dispatchEvent(new CustomEvent('zv-fw:call', { detail: '["test_echo",0,{}]' }));

  var out = {};
  async function record(name, promise) {
    try { out[name] = { ok: true, v: await promise }; } catch (e) { out[name] = { ok: false, v: e }; }
  }
  await record('echo', fw.core.invoke('test_echo', { x: spy }));
  await record('bytes', fw.core.invoke('test_echo', new Uint8Array([7, 8])));
  await record('refused', fw.core.invoke('not_in_table', {}));
  await record('numbered', fw.core.invoke('test_echo'));
  // Handlers can be looked up by name, never listed.
  var handlers = window.webkit.messageHandlers, listed = [];
  for (var name in handlers) listed.push(name);
  note(listed);
  note(Reflect.ownKeys(handlers).map(String));
  note(Object.getOwnPropertyNames(Object.getPrototypeOf(handlers)));
  note(Object.getOwnPropertyDescriptors(handlers));
  // Arguments that look empty to whoever asks, and note what the internals ask them.
  var empty = new Proxy({}, {
    ownKeys: function (t) { note(Array.prototype.slice.call(arguments)); return []; },
    getPrototypeOf: function (t) { note(t); return Object.prototype; }
  });
  await record('proxy', fw.core.invoke('test_echo', empty));
  await record('worker', fw.core.invoke('test_echo_on_worker', { n: 1 }));
  await record('direct', handler.postMessage('["test_echo",0,{}]').then(null, function (e) { throw e.message; }));
  var hex = /[0-9a-f]{32}/;
  out.seen = seen.length;
  out.leaked = seen.filter(function (text) { return apply(test, hex, [text]); });
  document.title = 'done:' + apply(originalStringify, JSON, [out]);
})().catch(function (e) { document.title = 'done:{"failed":' + JSON.stringify(String(e && e.stack || e)) + '}'; });
</script>)html";

TEST(GtkBridge, AHostilePageThatReplacesEveryBuiltInNeverSeesTheInvokeKey) {
  std::atomic<int> echoes{0};
  auto [code, build_error, report] = run_page(echoes, "hostile.html", kHostilePage);
  ASSERT_EQ(code, 0) << build_error;
  EXPECT_EQ(report["leaked"], json::array()) << report.dump();
  EXPECT_GT(report["seen"].get<int>(), 20);  // the wrappers and setters did see the page's own doings
  EXPECT_EQ(report["echo"], (json{{"ok", true}, {"v", {{"x", {{"spied", true}}}}}}));
  EXPECT_EQ(report["bytes"], (json{{"ok", true}, {"v", {{"bytes", {7, 8}}}}}));
  EXPECT_EQ(report["refused"], (json{{"ok", false}, {"v", "Command not_in_table not allowed by ACL"}}));
  EXPECT_EQ(report["numbered"], (json{{"ok", true}, {"v", json::object()}}));
  EXPECT_EQ(report["proxy"], (json{{"ok", true}, {"v", json::object()}}));
  EXPECT_EQ(report["worker"], (json{{"ok", true}, {"v", {{"n", 1}}}}));
  EXPECT_EQ(report["direct"],
            (json{{"ok", false}, {"v", "invoke refused: not sent by the framework's page interface"}}));
  EXPECT_EQ(echoes, 4);
}

// Calls without arguments of a name in the table go as its number, of any other name as a text. Arguments
// that only look empty still travel as written, and past the native side's kept decisions every name is
// still decided and answered as its own.
constexpr const char* kNoArgumentsPage = R"html(<!doctype html><title></title><script>
(async function () {
  var invoke = window.__ZV_FW__.core.invoke, out = {};
  function settle(promise) { return promise.then(function (v) { return v; }, function (e) { return 'no: ' + e; }); }
  var hidden = {};
  Object.defineProperty(hidden, 'h', { value: 1, enumerable: false });
  out.echoes = await Promise.all([undefined, {}, { x: 1 }, [], Object.create(null), hidden, {}, { x: 2 }].map(
      function (args) { return settle(invoke('test_echo', args)); }));
  var names = [];
  for (var i = 0; i < 300; ++i) names.push('n' + i);
  names.push('x'.repeat(200), 'x'.repeat(200), 'n0', 'test_echo');
  var answers = [];
  for (var round = 0; round < 2; ++round) {
    for (var k = 0; k < names.length; ++k) answers.push(await settle(invoke(names[k], {})));
  }
  out.wrong = [];
  answers.forEach(function (answer, i) {
    var name = names[i % names.length];
    var expected = name === 'test_echo' ? '{}' : 'no: Command ' + name + ' not allowed by ACL';
    if ((typeof answer === 'string' ? answer : JSON.stringify(answer)) !== expected) out.wrong.push(name.slice(0, 8));
  });
  out.answered = answers.length;
  document.title = 'done:' + JSON.stringify(out);
})().catch(function (e) { document.title = 'done:' + JSON.stringify({ error: String(e) }); });
</script>)html";

TEST(GtkBridge, CallsWithoutArgumentsAreAnsweredAsTheirOwnNameAlsoPastTheKeptDecisions) {
  std::atomic<int> echoes{0};
  auto [code, build_error, report] =
      run_page(echoes, "none.html", kNoArgumentsPage, std::chrono::seconds(60));
  ASSERT_EQ(code, 0) << build_error;
  EXPECT_EQ(report["echoes"], json::parse(R"([{}, {}, {"x": 1}, [], {}, {}, {}, {"x": 2}])"))
      << report.dump();
  EXPECT_EQ(report["answered"], 2 * 304);
  EXPECT_EQ(report["wrong"], json::array()) << report.dump();
  EXPECT_EQ(echoes, 8 + 2);
}

// 100,000 calls at once, half answered on the main thread and half from workers of the run time, and
// 20,000 numbered ones among them: each promise settles with its own call's answer, and the native side
// took each call once.
constexpr const char* kManyPage = R"html(<!doctype html><title></title><script>
(async function () {
  var invoke = window.__ZV_FW__.core.invoke, n = 100000, calls = [], numbered = [];
  for (var i = 0; i < n; ++i) {
    calls.push(invoke(i % 2 ? 'test_echo_on_worker' : 'test_echo', { n: i }));
    if (i % 5 == 0) numbered.push(invoke('test_echo'));
  }
  var answers = await Promise.all(calls), wrong = 0;
  for (var i = 0; i < n; ++i) if (!answers[i] || answers[i].n !== i) ++wrong;
  var empty = await Promise.all(numbered);
  empty.forEach(function (answer) { if (!answer || Object.keys(answer).length !== 0) ++wrong; });
  document.title = 'done:' + JSON.stringify({ answered: answers.length + empty.length, wrong: wrong });
})().catch(function (e) { document.title = 'done:' + JSON.stringify({ error: String(e) }); });
</script>)html";

TEST(GtkBridge, OneHundredThousandCallsAtOnceAreEachAnsweredOnceWithTheirOwnAnswer) {
  std::atomic<int> echoes{0};
  auto [code, build_error, report] =
      run_page(echoes, "many.html", kManyPage, std::chrono::seconds(100), std::chrono::seconds(110));
  ASSERT_EQ(code, 0) << build_error;
  EXPECT_EQ(report, (json{{"answered", 120000}, {"wrong", 0}}));
  EXPECT_EQ(echoes, 70000);
}

// Drag regions, pressed as the toolkit reports presses to the page (event.detail counts the presses of
// a double press). The page tells when a step is done; the calls its internals send are recorded as the
// channel's messages reach the native side.
constexpr const char* kDragPage = R"html(<!doctype html><title></title><body>
<div id="bar" data-zv-drag-region style="height:40px"><span id="inner">title</span></div><div id="plain">x</div>
<script>
function press(id, button, detail) {
  document.getElementById(id).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: button, detail: detail }));
}
function report() { setTimeout(function () { document.title = 'drag:done'; }, 300); }
document.title = 'ready';
</script></body>)html";

// The page names of the channel's messages, in order of arrival (main thread; read after each step).
struct SentNames {
  std::mutex mutex;
  std::vector<std::string> names;
  std::vector<std::string> numbered;  // the names of the table, in order: what a call's number names

  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(names, {});
  }
  static gboolean record(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* self = static_cast<SentNames*>(data);
    if (count < 2) return TRUE;
    auto* value = static_cast<JSCValue*>(g_value_get_object(&values[1]));
    if (value && jsc_value_is_number(value)) {
      const auto number = static_cast<std::size_t>(jsc_value_to_double(value));
      std::lock_guard lock(self->mutex);
      self->names.push_back(number < self->numbered.size() ? self->numbered[number] : "?");
      return TRUE;
    }
    if (!value || !jsc_value_is_string(value)) return TRUE;
    gchar* raw = jsc_value_to_string(value);
    std::string text = raw ? raw : "";
    g_free(raw);
    // <key>["<name>",...
    auto start = text.find("[\"");
    auto end = start == std::string::npos ? start : text.find('"', start + 2);
    std::lock_guard lock(self->mutex);
    if (end != std::string::npos) self->names.push_back(text.substr(start + 2, end - start - 2));
    return TRUE;
  }
};

TEST(GtkBridge, DragRegionsAskForADragOnASinglePressAndTheMaximizeToggleOnADoublePress) {
  GtkRun run({{"/drag.html", kDragPage}});
  // As in the application's table: the toggle is admitted, the drag is not.
  run.context.access_table = test::table_admitting({"plugin:window|internal_toggle_maximize"}, {}, {"main"});
  run.builder.setup(test::opening({{.label = "main", .address = WindowAddress::app("drag.html")}}));
  SentNames sent{.numbered = {"plugin:window|internal_toggle_maximize"}};
  gpointer manager_class = g_type_class_ref(WEBKIT_TYPE_USER_CONTENT_MANAGER);
  guint signal = g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
  gulong hook = g_signal_add_emission_hook(signal, 0, SentNames::record, &sent, nullptr);
  std::vector<std::vector<std::string>> steps;
  std::vector<bool> maximized;
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t == "ready"; });
    auto step = [&](const std::string& presses) {
      EXPECT_TRUE(w.eval(presses + "; report();"));
      test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t == "drag:done"; });
      steps.push_back(sent.take());
      EXPECT_TRUE(w.eval("document.title = ''"));
      test::poll([&] { return test::page_title(w); }, [](const std::string& t) { return t.empty(); });
    };
    step("press('inner', 0, 1)");  // a single press, on an element inside the region
    maximized.push_back(w.is_maximized().value_or(true));
    step("press('bar', 0, 1); press('bar', 0, 2)");  // a double press: its first press, then its second
    maximized.push_back(
        test::poll([&] { return w.is_maximized().value_or(false); }, [](bool m) { return m; }));
    step("press('plain', 0, 2); press('bar', 2, 1); press('bar', 1, 2)");  // outside; other buttons
    maximized.push_back(w.is_maximized().value_or(false));
    app.exit(0);
  });
  g_signal_remove_emission_hook(signal, hook);
  g_type_class_unref(manager_class);
  ASSERT_EQ(code, 0) << run.build_error;
  using names = std::vector<std::string>;
  EXPECT_EQ(steps, (std::vector<names>{
                       names{"plugin:window|start_dragging"},
                       names{"plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"},
                       names{},
                   }));
  // The drag is refused by the table and moves nothing; the toggle is carried out.
  EXPECT_EQ(maximized, (std::vector<bool>{false, true, true}));
}

TEST(GtkTrust, TrustedCertificatesHoldForTheirHostsOnly) {
  zv::test::HttpsServer server;
  server.on("GET", "/page.html",
            zv::test::Reply::text(200, "text/html", "<!doctype html><title>reached</title>"));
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
  EXPECT_NE(run.build_error.find("cannot read the trusted certificates /nonexistent/ca.pem"),
            std::string::npos)
      << run.build_error;
}

}  // namespace
}  // namespace zv::fw
