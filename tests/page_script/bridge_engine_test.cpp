// The bridge script (desktop bridge and launcher guard) as WebKit runs it: the shell's main-window script
// is the document-start script of a real web view's top frame, as in the product, and each case runs in a
// fresh document. The framework's page global is a recording stand-in (the real one needs the whole
// framework and is driven end to end in tests/e2e), installed before the bridge as the framework installs
// its own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include <nlohmann/json.hpp>

#include "src/main/page_script.h"

namespace zv::shell {
namespace {

using nlohmann::json;

// window.__ZV_FW__ with a core.invoke that records each call in window.__calls and answers as
// window.__answers[command] says: true, false, "null" (resolves null), "reject", "throw", "none" (no
// promise) or "pending" (resolved later by window.__release(value)). Unlisted commands resolve null.
constexpr const char* kStandIn = R"js(
window.__calls = [];
window.__answers = { tts_available: true };
window.__ZV_FW__ = { core: { invoke: function (cmd, args) {
  window.__calls.push([cmd, args]);
  var how = Object.prototype.hasOwnProperty.call(window.__answers, cmd) ? window.__answers[cmd] : 'null';
  if (how === 'throw') throw new Error('invoke failed');
  if (how === 'none') return undefined;
  if (how === 'reject') return Promise.reject('refused');
  if (how === 'pending') return new Promise(function (resolve) { window.__release = resolve; });
  return Promise.resolve(how === 'null' ? null : how);
} } };
)js";

// Helpers every case's body may use: post(origin, data, source) hands the bridge a message event as the
// window would; settle() lets every pending promise run; pongs records the bridge's answers.
constexpr const char* kHelpers = R"js(
window.__pongs = [];
var ownPost = window.postMessage.bind(window);
window.postMessage = function (message, target) { window.__pongs.push([message, target]); };
function post(origin, data, source) {
  window.dispatchEvent(new MessageEvent('message', { data: data, origin: origin,
                                                     source: source === undefined ? window : source }));
}
function settle() { return new Promise(function (resolve) { setTimeout(resolve, 0); }); }
)js";

// One recorded call, [command, arguments], and the list of them.
json call(const char* command, json args = json::object()) { return json::array({command, std::move(args)}); }
json list_of(std::initializer_list<json> each) {
  json out = json::array();
  for (const json& e : each) out.push_back(e);
  return out;
}
json pong_to(const char* target) { return json::array({json{{"type", "zelvi.tts.pong"}}, target}); }

class BridgeInTheEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const std::string& source :
         {std::string(kStandIn),
          main_window_script("https://panel.example.org/app/velto?standalone=1", "fa")}) {
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    g_object_ref_sink(view_);
    g_object_unref(content);
    window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    if (view_) g_object_unref(view_);
  }

  // Loads a fresh, empty document at `address` (its origin is that address's) and runs `body` as an async
  // function in it, with the helpers; the value is what it returns, as JSON.
  json run(const std::string& body, const std::string& address = "https://panel.example.org/app/velto") {
    loaded_ = false;
    const gulong handler =
        g_signal_connect(view_, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                           if (event == WEBKIT_LOAD_FINISHED)
                             static_cast<BridgeInTheEngine*>(self)->loaded_ = true;
                         }),
                         this);
    webkit_web_view_load_html(view_, "<!doctype html><title>t</title><body></body>", address.c_str());
    spin([&] { return loaded_; });
    g_signal_handler_disconnect(view_, handler);

    result_.reset();
    const std::string function =
        std::string(kHelpers) + "return JSON.stringify(await (async function () {\n" + body + "\n})());";
    webkit_web_view_call_async_javascript_function(
        view_, function.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer self) {
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
          auto* test = static_cast<BridgeInTheEngine*>(self);
          if (!value) {
            test->result_ = json{{"error", error ? error->message : "no value"}};
            if (error) g_error_free(error);
            return;
          }
          char* text = jsc_value_to_string(value);
          test->result_ = json::parse(text ? text : "null", nullptr, false);
          g_free(text);
          g_object_unref(value);
        },
        this);
    spin([&] { return result_.has_value(); });
    return result_.value_or(json{{"error", "timed out"}});
  }

 private:
  template <class Done>
  void spin(Done done) {
    const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool loaded_ = false;
  std::optional<json> result_;
};

TEST_F(BridgeInTheEngine, InstallsItselfOnceAndSetsItsGlobals) {
  const json r = run(R"js(
    return { installed: window.__ZELVI_DESKTOP_BRIDGE_INSTALLED__, desktop: window.__ZELVI_DESKTOP__,
             guard: window.__ZV_SCOPE_GUARD__, scopeTarget: typeof window.__zvScopeTarget,
             panel: window.__ZV_PANEL_URL, boot: window.__ZV_BOOT_LANG };
  )js");
  EXPECT_EQ(r, (json{{"installed", true},
                     {"desktop", true},
                     {"guard", true},
                     {"scopeTarget", "function"},
                     {"panel", "https://panel.example.org/app/velto?standalone=1"},
                     {"boot", "fa"}}));
}

// Which messages reach tts_speak, and with what: the origin rule, the message filter, the text cut to
// 400 code units and then trimmed, the language and rate rules. The probe is made once for the document.
TEST_F(BridgeInTheEngine, SpeaksOnlyForTrustedOriginsWithTheTextLanguageAndRateRules) {
  struct Case {
    std::string origin;
    json data;
    json speak;  // the arguments of tts_speak, or null for no call
  };
  const std::string a500(500, 'a');
  const std::string padded = std::string(10, ' ') + std::string(395, 'x') + "yyyyy";
  const json speak_hi = {{"text", "hi"}, {"lang", "fa-IR"}, {"rate", 1}};
  const Case cases[] = {
      // The document's own origin, with and without an explicit port of its own.
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"https://panel.example.org:443", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      {"https://panel.example.org:8443", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      // The maker's domain of this build ("zelvi.example") and its subdomains, upper case too.
      {"https://zelvi.example", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"https://app.zelvi.example", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"http://a.b.zelvi.example:8080", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"https://APP.ZELVI.EXAMPLE", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      // Any host that ends with a point and the maker's domain, one with an empty first label too.
      {"https://.zelvi.example", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"http://localhost:5173", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"https://localhost", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      {"http://127.0.0.1:9", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, speak_hi},
      // Look-alikes and the opaque origin.
      {"https://zelvi.example.evil.example", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      {"https://evilzelvi.example", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      {"https://localhost.evil.example", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      {"https://127.0.0.2", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      {"null", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      {"", {{"type", "zelvi.tts.speak"}, {"text", "hi"}}, nullptr},
      // Messages that are not the bridge's.
      {"https://panel.example.org", nullptr, nullptr},
      {"https://panel.example.org", 0, nullptr},
      {"https://panel.example.org", "zelvi.tts.speak", nullptr},
      {"https://panel.example.org", {{"type", 7}, {"text", "hi"}}, nullptr},
      {"https://panel.example.org", {{"type", "zelvi.tts"}, {"text", "hi"}}, nullptr},
      {"https://panel.example.org", {{"type", "zelvi.tts.speakx"}, {"text", "hi"}}, nullptr},
      {"https://panel.example.org", {{"type", "ZELVI.TTS.SPEAK"}, {"text", "hi"}}, nullptr},
      // The text: cut, then trimmed; blank or no string is no speech.
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", a500}},
       {{"text", std::string(400, 'a')}, {"lang", "fa-IR"}, {"rate", 1}}},
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", padded}},
       {{"text", std::string(390, 'x')}, {"lang", "fa-IR"}, {"rate", 1}}},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", " \n\t\u00a0 "}}, nullptr},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", 5}}, nullptr},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}}, nullptr},
      // The language: a string as it is, else the default.
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"lang", "en-US"}},
       {{"text", "hi"}, {"lang", "en-US"}, {"rate", 1}}},
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"lang", ""}},
       {{"text", "hi"}, {"lang", ""}, {"rate", 1}}},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"lang", 3}}, speak_hi},
      // The rate: a number above 0 and at most 2, else 1.
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", 2}},
       {{"text", "hi"}, {"lang", "fa-IR"}, {"rate", 2}}},
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", 0.5}},
       {{"text", "hi"}, {"lang", "fa-IR"}, {"rate", 0.5}}},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", 0}}, speak_hi},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", -1}}, speak_hi},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", 3}}, speak_hi},
      {"https://panel.example.org",
       {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", 2.0001}},
       speak_hi},
      {"https://panel.example.org", {{"type", "zelvi.tts.speak"}, {"text", "hi"}, {"rate", "1.5"}}, speak_hi},
  };
  json table = json::array();
  for (const auto& c : cases) table.push_back({c.origin, c.data});
  const json r = run("var cases = " + table.dump() + R"js(;
    var out = [];
    for (var i = 0; i < cases.length; i++) {
      var before = window.__calls.length;
      post(cases[i][0], cases[i][1]);
      await settle();
      out.push(window.__calls.slice(before));
    }
    return out;
  )js");
  ASSERT_TRUE(r.is_array()) << r.dump();
  ASSERT_EQ(r.size(), std::size(cases));
  bool probed = false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    json calls = r[i];
    // The first speech of the document probes first; no later one does.
    if (!probed && !calls.empty() && calls[0][0] == "tts_available") {
      probed = true;
      calls.erase(calls.begin());
    }
    const json expected =
        cases[i].speak.is_null() ? json::array() : list_of({call("tts_speak", cases[i].speak)});
    EXPECT_EQ(calls, expected) << cases[i].origin << " " << cases[i].data.dump().substr(0, 80);
  }
  EXPECT_TRUE(probed);
}

// The availability probe, the pong and the stop, each in a document of its own.
TEST_F(BridgeInTheEngine, AnswersPingsAndPassesStopsOnlyWhenSpeechIsAvailable) {
  struct Case {
    const char* name;
    const char* body;
    json expected;
  };
  const Case cases[] = {
      {"pong to the event's origin, and to its source",
       R"js(post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('http://localhost:3000', { type: 'zelvi.tts.ping' }, null); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", list_of({call("tts_available")})},
        {"pongs", list_of({pong_to("https://app.zelvi.example"), pong_to("http://localhost:3000")})}}},
      {"no pong without speech, now or later, and no further probe",
       R"js(__answers.tts_available = false;
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.speak', text: 'x' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.stop' }); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", list_of({call("tts_available")})}, {"pongs", json::array()}}},
      {"a stop before any probe is not passed on; after a successful one it is, and never probes",
       R"js(post('https://app.zelvi.example', { type: 'zelvi.tts.stop' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.stop' }); await settle();
            post('https://evil.example', { type: 'zelvi.tts.stop' }); await settle();
            return { calls: __calls, pongs: __pongs.length };)js",
       {{"calls", list_of({call("tts_available"), call("tts_stop")})}, {"pongs", 1}}},
      {"a rejected probe means no speech",
       R"js(__answers.tts_available = 'reject';
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.stop' }); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", list_of({call("tts_available")})}, {"pongs", json::array()}}},
      {"a probe that gives no promise, or throws, means no speech",
       R"js(__answers.tts_available = 'none';
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.speak', text: 'x' }); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", list_of({call("tts_available")})}, {"pongs", json::array()}}},
      {"a throwing invoke counts as no call",
       R"js(__answers.tts_available = 'throw';
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", list_of({call("tts_available")})}, {"pongs", json::array()}}},
      {"without the page global nothing is called and nothing answered",
       R"js(var saved = window.__ZV_FW__; window.__ZV_FW__ = undefined;
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            window.__ZV_FW__ = saved;
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", json::array()}, {"pongs", json::array()}}},
      {"the invoke function is looked up at every call",
       R"js(post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            var other = [];
            window.__ZV_FW__ = { core: { invoke: function (c, a) { other.push([c, a]); return Promise.resolve(null); } } };
            post('https://app.zelvi.example', { type: 'zelvi.tts.speak', text: 'y', rate: 1.5 }); await settle();
            return { calls: __calls, other: other };)js",
       {{"calls", list_of({call("tts_available")})},
        {"other", list_of({call("tts_speak", {{"text", "y"}, {"lang", "fa-IR"}, {"rate", 1.5}})})}}},
      {"while the first probe is pending, a speech or a ping is treated as without speech",
       R"js(__answers.tts_available = 'pending';
            post('https://app.zelvi.example', { type: 'zelvi.tts.speak', text: 'first' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.speak', text: 'second' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            post('https://app.zelvi.example', { type: 'zelvi.tts.stop' }); await settle();
            window.__release(true); await settle(); await settle();
            return { calls: __calls, pongs: __pongs };)js",
       {{"calls", list_of({call("tts_available"),
                           call("tts_speak", {{"text", "first"}, {"lang", "fa-IR"}, {"rate", 1}})})},
        {"pongs", json::array()}}},
      {"the bridge script run a second time in the document installs nothing more",
       R"js(window.__ZV_SCOPE_GUARD__ = true;
            (0, eval)(document.__bridge);
            post('https://app.zelvi.example', { type: 'zelvi.tts.ping' }); await settle();
            return { calls: __calls, pongs: __pongs.length };)js",
       {{"calls", list_of({call("tts_available")})}, {"pongs", 1}}},
  };
  for (const auto& c : cases) {
    std::string body = c.body;
    // The bridge's own text, for the case that runs it again.
    body = "document.__bridge = " + json(bridge_script()).dump() + ";\n" + body;
    EXPECT_EQ(run(body), c.expected) << c.name;
  }
}

// A document with an opaque origin trusts the origin "null", its own, and answers it at any origin.
TEST_F(BridgeInTheEngine, AnswersAnOpaqueOriginAtAnyOrigin) {
  const json r = run(R"js(
    post('null', { type: 'zelvi.tts.ping' }); await settle();
    return { own: location.origin, pongs: __pongs };
  )js",
                     "about:blank");
  if (r.value("own", "") != "null") GTEST_SKIP() << "this WebKit gives about:blank the origin " << r.dump();
  EXPECT_EQ(r["pongs"], list_of({pong_to("*")}));
}

// scopeTarget, the launcher guard's decision, exactly as the page sees it.
TEST_F(BridgeInTheEngine, ScopeTargetSendsOnlyALauncherVisitBackToTheOwnPanel) {
  const std::string S = "https://app.zelvi.example/app/velto?standalone=1";
  struct Case {
    std::string start, here, referrer, target;
  };
  const Case cases[] = {
      // Launcher entries go back; the target is the start address as the parser writes it.
      {S, "https://app.zelvi.example/", "", S},
      {S, "https://app.zelvi.example", "", S},
      {S, "https://app.zelvi.example/index.html", "", S},
      {S, "https://app.zelvi.example/index.htm", "", S},
      {S, "https://app.zelvi.example/home", "", S},
      {S, "https://app.zelvi.example/home#x", "", S},
      {S, "https://app.zelvi.example/home/", "", ""},
      {S, "https://app.zelvi.example/Home", "", ""},
      {"https://App.Zelvi.Example:443/app/velto", "https://app.zelvi.example/", "",
       "https://app.zelvi.example/app/velto"},
      // Same origin only: an explicit default port is the same, another port, host or scheme is not.
      {S, "https://app.zelvi.example:443/", "", S},
      {S, "https://APP.ZELVI.EXAMPLE/", "", S},
      {S, "https://app.zelvi.example:8443/", "", ""},
      {S, "http://app.zelvi.example/", "", ""},
      {S, "https://play.zelvi.example/", "", ""},
      // Sign-in and hand-off routes, whatever the value, even empty.
      {S, "https://app.zelvi.example/?next=x", "", ""},
      {S, "https://app.zelvi.example/?next=", "", ""},
      {S, "https://app.zelvi.example/?auth", "", ""},
      {S, "https://app.zelvi.example/home?a=1&ticket=", "", ""},
      {S, "https://app.zelvi.example/?zelvi_sso=&x=1", "", ""},
      {S, "https://app.zelvi.example/?share=1", "", ""},
      {S, "https://app.zelvi.example/?redirect=%2F", "", ""},
      {S, "https://app.zelvi.example/?signin", "", ""},
      {S, "https://app.zelvi.example/?login=0", "", ""},
      {S, "https://app.zelvi.example/auth?redirect=/x", "", ""},
      {S, "https://app.zelvi.example/?nexta=1", "", S},
      {S, "https://app.zelvi.example/#next=1", "", S},
      // Inside the own panel; a longer segment is another panel.
      {S, "https://app.zelvi.example/app/velto", "", ""},
      {S, "https://app.zelvi.example/app/velto/settings", "", ""},
      {S, "https://app.zelvi.example/app/velto?x=1", "", ""},
      {S, "https://app.zelvi.example/app/veltox", "", ""},
      {S, "https://app.zelvi.example/app/veltox", "https://app.zelvi.example/", S},
      // Another panel's page: the launcher's doing when the launcher's entry page opened it.
      {S, "https://app.zelvi.example/app/other", "", ""},
      {S, "https://app.zelvi.example/app/other", "https://app.zelvi.example/", S},
      {S, "https://app.zelvi.example/app/other", "https://app.zelvi.example/home?next=1", S},
      {S, "https://app.zelvi.example/app/other", "https://app.zelvi.example/app/velto", ""},
      {S, "https://app.zelvi.example/app/other", "https://play.zelvi.example/", ""},
      {S, "https://app.zelvi.example/app/other", "not an address", ""},
      {S, "https://app.zelvi.example/app/other?next=1", "https://app.zelvi.example/", ""},
      // Starts that are no panel, or the browser panel, are never guarded.
      {"https://app.zelvi.example/app/browser", "https://app.zelvi.example/", "", ""},
      {"https://app.zelvi.example/app/browser/x", "https://app.zelvi.example/", "", ""},
      {"https://app.zelvi.example/app/", "https://app.zelvi.example/", "", ""},
      {"https://app.zelvi.example/", "https://app.zelvi.example/", "", ""},
      {"https://app.zelvi.example/apps/velto", "https://app.zelvi.example/", "", ""},
      {"https://app.zelvi.example/app/velto/deep", "https://app.zelvi.example/app/velto/x", "", ""},
      {"https://app.zelvi.example/app/velto/deep", "https://app.zelvi.example/", "",
       "https://app.zelvi.example/app/velto/deep"},
      // Texts that do not parse.
      {"not an address", "https://app.zelvi.example/", "", ""},
      {S, "not an address", "", ""},
      {"", "", "", ""},
  };
  json table = json::array();
  for (const auto& c : cases) table.push_back({c.start, c.here, c.referrer});
  const json r = run("var cases = " + table.dump() + R"js(;
    return cases.map(function (c) { return window.__zvScopeTarget(c[0], c[1], c[2]); });
  )js");
  ASSERT_TRUE(r.is_array()) << r.dump();
  ASSERT_EQ(r.size(), std::size(cases));
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i], cases[i].target) << cases[i].start << " | " << cases[i].here << " | "
                                     << cases[i].referrer;
  }
}

}  // namespace
}  // namespace zv::shell
