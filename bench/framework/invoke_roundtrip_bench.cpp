// Invoke round trips per second from a page, for a trivial admitted command through the framework's
// bridge (page interface, relay, key, access table, handler), against the baseline of a bare WebKitGTK
// script-message round trip with a reply, measured in the same web view in the same run. Prints both
// rates and their ratio. Needs a display (run it under tests/framework/with-xvfb.sh).
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/app.h"
#include "framework/bridge/global_api_script.h"
#include "framework/gtk/gtk_backend.h"

namespace {

using namespace zv::fw;

constexpr int calls_per_round = 3000;
constexpr int rounds = 5;

// Alternates the two measurements, keeps the best round of each, and reports in the title.
constexpr const char* page = R"html(<!doctype html><meta charset="utf-8"><title></title><script>
async function timeRound(call) {
  var start = performance.now();
  for (var i = 0; i < %CALLS%; ++i) await call();
  return %CALLS% / ((performance.now() - start) / 1000);
}
window.runBench = async function () {
  var bare = window.webkit.messageHandlers.bare;
  var invoke = window.__ZV_FW__.core.invoke;
  var best = { bare: 0, framework: 0 };
  await timeRound(function () { return bare.postMessage('x'); });          // warm-up
  await timeRound(function () { return invoke('bench_noop', {}); });
  for (var r = 0; r < %ROUNDS%; ++r) {
    best.bare = Math.max(best.bare, await timeRound(function () { return bare.postMessage('x'); }));
    best.framework = Math.max(best.framework, await timeRound(function () { return invoke('bench_noop', {}); }));
  }
  document.title = 'result:' + JSON.stringify(best);
};
document.title = 'ready';
</script>)html";

std::string substitute(std::string text, const std::string& mark, const std::string& value) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

class OnePage final : public AssetTable {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key != "/bench.html") return std::nullopt;
    std::string text = substitute(substitute(page, "%CALLS%", std::to_string(calls_per_round)), "%ROUNDS%", std::to_string(rounds));
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  std::vector<std::string> keys() const override { return {"/bench.html"}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
};

// The baseline: a handler in the page's own world that answers at once.
gboolean bare_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

template <class F>
auto on_web_view(const WindowHandle& window, F f) {
  using R = std::invoke_result_t<F, WebKitWebView*>;
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  (void)window.with_webview([promise, f](NativeWebView native) { promise->set_value(f(gtk::web_view_of(native))); });
  return future.get();
}

std::string title_of(const WindowHandle& window) {
  return on_web_view(window, [](WebKitWebView* view) {
    const char* title = webkit_web_view_get_title(view);
    return std::string(title ? title : "");
  });
}

std::string wait_title(const WindowHandle& window, const std::string& prefix, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    std::string title = title_of(window);
    if (title.starts_with(prefix)) return title;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

acl::CommandAccessTable bench_table() {
  acl::CommandAccessTable table;
  acl::CommandGrant grant{.origin = acl::ExecutionOrigin::local(), .window_labels = {}, .webview_labels = {}, .scope = {}};
  grant.window_labels.push_back(*acl::LabelPattern::compile("main"));
  acl::GrantList grants;
  grants.push_back(std::move(grant));
  table.allowed_commands.emplace("bench_noop", std::move(grants));
  return table;
}

}  // namespace

int main() {
  Context context;
  context.config.product_name = "invoke bench";
  context.config.global_page_interface = true;
  context.global_scripts = {std::string(global_api_script())};
  context.assets = std::make_shared<OnePage>();
  context.access_table = bench_table();

  Builder builder;
  builder.invoke_handler([](InvokeRequest& call) {
    if (call.name != "bench_noop") return false;
    call.responder.resolve(nullptr);
    return true;
  });
  builder.setup([](AppHandle app) -> std::expected<void, Error> {
    WindowOptions options;
    options.label = "main";
    options.address = WindowAddress::app("bench.html");
    if (auto w = app.create_window(std::move(options)); !w) return std::unexpected(w.error());
    return {};
  });
  auto app = builder.build(std::move(context), gtk::make_backend());
  if (!app) {
    std::fprintf(stderr, "invoke bench: %s\n", app.error().message.c_str());
    return 1;
  }
  AppHandle handle = app->handle();
  nlohmann::json best;
  std::thread driver([&] {
    WindowHandle window = *handle.get_window("main");
    if (wait_title(window, "ready", 30).empty()) return (void)handle.exit(2);
    on_web_view(window, [](WebKitWebView* view) {
      WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
      g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(bare_reply), nullptr);
      webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
      return 0;
    });
    (void)window.eval("runBench()");
    std::string result = wait_title(window, "result:", 300);
    if (result.empty()) return (void)handle.exit(3);
    best = nlohmann::json::parse(result.substr(7), nullptr, false);
    handle.exit(0);
  });
  int code = app->run();
  driver.join();
  if (code != 0 || !best.is_object()) {
    std::fprintf(stderr, "invoke bench: no result (exit %d)\n", code);
    return 1;
  }
  double bare = best.value("bare", 0.0), framework = best.value("framework", 0.0);
  std::printf("bare WebKitGTK script-message round trips: %.0f/s\n", bare);
  std::printf("framework invoke round trips:              %.0f/s\n", framework);
  std::printf("ratio framework/bare: %.2f (target >= 0.80)\n", bare > 0 ? framework / bare : 0.0);
  return 0;
}
