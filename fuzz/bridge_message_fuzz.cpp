// A page's message on the command bridge's channel, as the page wrote it, through the bridge's checks
// and the access table to the framework's modules and to a handler that takes arguments of every kind the
// framework offers. The
// invoke key is random per run, so the text "KEY" in the input stands for it. Answers are written as the
// page channel writes them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/invoke_args.h"
#include "tests/framework/headless_app.h"

namespace {

using namespace zv::fw;

std::string answer_text(InvokeResult result) {
  nlohmann::json answer = nlohmann::json::object();
  answer["ok"] = result.has_value();
  if (result) answer["v"] = std::move(*result);
  else answer["v"] = std::move(result.error());
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class T>
void take(const InvokeRequest& call, std::string_view key, nlohmann::json& out) {
  if (auto value = args::required<T>(call, key)) out.push_back(true);
  else out.push_back(value.error());
  if (auto value = args::optional<T>(call, key)) out.push_back(value->has_value());
  else out.push_back(value.error());
}

bool handle(InvokeRequest& call) {
  if (call.name != "take_args" && call.name != "zelvi_take") return false;
  nlohmann::json out = nlohmann::json::array();
  take<std::string>(call, "s", out);
  take<bool>(call, "b", out);
  take<double>(call, "d", out);
  take<std::int64_t>(call, "i", out);
  take<std::uint64_t>(call, "u", out);
  take<nlohmann::json>(call, "j", out);
  call.responder.resolve(std::move(out));
  return true;
}

// The application runs on the headless backend for the whole fuzzing run: its loop on a thread of its
// own, one window on a remote page whose origin the access table admits.
struct Running {
  headless::HeadlessBackend* backend = nullptr;
  std::optional<App> app;
  std::thread loop;
  std::string key;

  Running() {
    Builder builder;
    builder.invoke_handler(handle);
    builder.setup(
        test::opening({{.label = "main", .address = WindowAddress::external("https://app.example/panel")}}));
    Context context = test::test_context();
    context.config.version = "1.0.0";
    // Commands that keep no state between calls, so that a long run does not grow.
    context.access_table = test::table_admitting(
        {"take_args", "zelvi_take", "plugin:app|version", "plugin:app|name", "plugin:event|emit",
         "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|dirname",
         "plugin:path|basename", "plugin:path|extname", "plugin:window|title", "plugin:window|inner_size",
         "plugin:webview|get_all_webviews"});
    auto owned = std::make_unique<headless::HeadlessBackend>();
    backend = owned.get();
    auto built = builder.build(std::move(context), std::move(owned));
    if (!built) __builtin_trap();
    app.emplace(std::move(*built));
    loop = std::thread([this] { app->run(); });
    // Once the loop serves a call, setup has run and the window is open.
    (void)app->handle().call_on_main([] {});
    key = backend->invoke_key();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Running* running = new Running();  // lives until the process ends
  std::string body(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = body.find("KEY"); at != std::string::npos; at = body.find("KEY", at)) {
    body.replace(at, 3, running->key);
    at += running->key.size();
  }
  auto answer = running->backend->post_message("main", std::move(body), true);
  // The channel answers every message; one that takes this long is a hang.
  if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) __builtin_trap();
  (void)answer_text(answer.get());
  return 0;
}
