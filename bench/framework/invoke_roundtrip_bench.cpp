// Invoke round trips per second from the shell's own page for `zelvi_app_ready`, on the path the program
// takes: the shell's application context (access table, page-interface script), its setup and its
// dispatcher, and the panel page of the app host in the window "main", so that the own-page check
// admits every call. The baseline is a bare WebKitGTK script-message round trip with a reply, registered
// on the same web view's user content manager and timed in the same run. The kinds of round trip take
// turns in short blocks, in a balanced order from round to round, so that whatever else the machine does
// (and whatever garbage one kind leaves for the next) falls on all of them alike; each rate is its calls
// over the sum of its blocks. Prints the rates, where a call's time goes, and the ratio: the median, over
// the rounds, of the two kinds' ratio within one round. Blocks of one round run a few milliseconds apart,
// so a burst of other work on the machine (a build beside the bench) falls on one round, not on one kind,
// and the median leaves that round out; the ratio of the sums is printed beside it.
//
// Where the time goes is measured in place, on the real calls: the bench hooks the start of every
// script-message emission and stands in for WebKit's two reply functions (it defines them and hands on to
// WebKit's own), so it times each handler from the message's arrival to its answer, and WebKit's sending
// of that answer, for the bare handler and the framework's channel alike. What the page does around a
// call is the "work" round trip's excess over the bare one; whatever the gap holds beyond these legs is
// printed as the rest. ZV_INVOKE_BENCH_LEGS=bare,shell (names from the page's legs) runs only those, for
// a profiler.
//
// The page comes from the loopback HTTPS test server on the default https port (the panel's address
// names no port), and the bench is linked with the end-to-end hosts, under "zelvi.localhost", which
// resolve to loopback. Needs a display (run it under tests/framework/with-xvfb.sh) and the right to bind
// port 443 (it says so and fails when it cannot).
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/acl/caller_origin.h"
#include "framework/acl/command_access_table.h"
#include "framework/bridge/bounded_json.h"
#include "framework/bridge/call_message.h"
#include "framework/bridge/page_channel.h"
#include "framework/builder.h"
#include "framework/gtk/gtk_backend.h"
#include "framework/url/url.h"
#include "manifest/app_context.h"
#include "manifest/command_access.h"
#include "manifest/platform_hosts.h"
#include "src/main/dispatcher.h"
#include "src/main/panel_address.h"
#include "src/main/shell_app.h"
#include "src/main/ui_language.h"
#include "tests/support/https_server.h"

namespace {

using namespace zv;
using namespace std::chrono_literals;

constexpr int kCallsPerRound = 100;  // one block (the page's clock counts whole milliseconds)
constexpr int rounds = 60;           // blocks of each kind
constexpr int kWarmUpRounds = 10;    // blocks of each kind before the timed ones
constexpr int kHttpsPort = 443;

// Starts once the bench has put the bare handler on this view; takes turns between the kinds of round
// trip in blocks and posts each one's rate back. A refused or failed call ends the run with its reason, so
// only answered calls are ever counted.
constexpr const char* page = R"html(<!doctype html><meta charset="utf-8"><title>invoke bench</title><script>
function post(result) {
  return fetch('/result', {method: 'POST', headers: {'Content-Type': 'application/json'},
                           body: JSON.stringify(result)});
}
async function timeBlock(call) {
  var start = performance.now();
  for (var i = 0; i < %CALLS%; ++i) await call();
  return performance.now() - start;
}
// The page's own work of a call around a bare round trip: the call's number looked up (for a call without
// arguments), the reply awaited, the answer read back, as the framework's internals do it, with no
// native side but the bare handler's.
var numberOf = new Map([['zelvi_app_ready', 0]]);
async function settle(posted) {
  var reply;
  try { reply = await posted; } catch (e) { throw String(e && e.message || e); }
  return reply === null ? null : JSON.parse(reply);
}
function pageWork(bare, args) {
  var number = Object.getPrototypeOf(args) === Object.prototype && Object.keys(args).length === 0 &&
      numberOf.get('zelvi_app_ready');
  return settle(bare.postMessage(number));
}
function refused() { return window.__ZV_FW__.core.invoke('no_such_command', {}).then(null, function () {}); }
async function runBench() {
  var bare = window.webkit.messageHandlers.bare;
  var invoke = window.__ZV_FW__.core.invoke;
  var first = await invoke('zelvi_app_ready', {});
  if (first !== null) throw 'zelvi_app_ready answered ' + JSON.stringify(first);
  var legs = {
    bare: function () { return bare.postMessage('x'); },
    shell: function () { return invoke('zelvi_app_ready', {}); },
    refused: refused,
    work: function () { return pageWork(bare, {}); }
  };
  var only = '%ONLY%';
  if (only) for (var name in legs) if (only.split(',').indexOf(name) < 0) delete legs[name];
  var spent = {}, best = {}, blocks = {};
  for (var name in legs) {
    spent[name] = 0;
    blocks[name] = [];
    for (var w = 0; w < %WARMUP%; ++w) await timeBlock(legs[name]);  // warm-up
  }
  // The rounds take the kinds in the orders of a balanced Latin square (its rows, then for an odd count
  // the rows backwards): over each pass every kind comes first as often as any other and follows each
  // other kind equally often, so that none always pays for the garbage that one other leaves, say.
  var names = Object.keys(legs), n = names.length, firstRow = [];
  for (var k = 0; k < n; ++k) firstRow.push(k % 2 ? (k + 1) / 2 : (n - k / 2) % n);
  function kindAt(r, k) {
    var backwards = n % 2 === 1 && Math.floor(r / n) % 2 === 1;
    return names[(firstRow[backwards ? n - 1 - k : k] + r) % n];
  }
  for (var r = 0; r < %ROUNDS%; ++r) {
    for (var k = 0; k < n; ++k) {
      var name = kindAt(r, k);
      var block = await timeBlock(legs[name]);
      spent[name] += block;
      blocks[name].push(block);
    }
  }
  for (var name in legs) best[name] = %CALLS% * %ROUNDS% / (spent[name] / 1000);
  best.blocks = blocks;
  return best;
}
(function waitForBare() {
  if (!window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.bare )
    return setTimeout(waitForBare, 20);
  if (typeof window.__ZV_FW__ !== 'object') return post({ error: 'the page has no page interface' });
  runBench().then(post, function (e) { post({ error: 'a call failed: ' + (e && e.message ? e.message : String(e)) }); });
})();
</script>)html";

std::string substitute(std::string text, const std::string& mark, const std::string& value) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

std::string bench_page() {
  const char* only = std::getenv("ZV_INVOKE_BENCH_LEGS");
  std::string text = substitute(page, "%CALLS%", std::to_string(kCallsPerRound));
  text = substitute(std::move(text), "%ROUNDS%", std::to_string(rounds));
  text = substitute(std::move(text), "%WARMUP%", std::to_string(kWarmUpRounds));
  return substitute(std::move(text), "%ONLY%", only ? only : "");
}

// The handlers' own time, measured in place: from the start of a message's emission to the handler's
// answer, and the reply function's own time (WebKit sending the answer), per handler and kind of answer.
// Main thread only; an answer given outside the emission of its message (from another thread, or later)
// is not counted.
struct LegClock {
  double to_answer_ns = 0, send_ns = 0;
  long calls = 0;
  double to_answer() const { return calls ? to_answer_ns / calls / 1000 : 0; }
  double send() const { return calls ? send_ns / calls / 1000 : 0; }
};
struct InPlaceClocks {
  LegClock bare_value, channel_value, channel_error;
  GQuark bare = 0;
  GQuark emitting = 0;  // the handler name of the message being handled, 0 between messages
  std::chrono::steady_clock::time_point arrived;
  std::thread::id main_thread;
  std::vector<std::chrono::steady_clock::time_point> bare_arrivals, channel_arrivals;
} clocks;

// The channel's handlers: the one for texts and the one for numbered calls, named after the invoke key.
bool is_channel(GQuark handler) {
  return handler != 0 && std::string_view(g_quark_to_string(handler)).starts_with(fw::channel::kHandlerName);
}

gboolean on_emission(GSignalInvocationHint* hint, guint, const GValue*, gpointer) {
  if (std::this_thread::get_id() == clocks.main_thread) {
    clocks.emitting = hint->detail;
    clocks.arrived = std::chrono::steady_clock::now();
    if (hint->detail == clocks.bare) clocks.bare_arrivals.push_back(clocks.arrived);
    else if (is_channel(hint->detail)) clocks.channel_arrivals.push_back(clocks.arrived);
  }
  return TRUE;
}

// The middle value (the mean of the two middle ones for an even count), 0 for none.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 != 0) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// The median time between one message's arrival and the next one's on the same handler: one whole
// round trip, as the native side sees it, to the nanosecond (the page's clock counts milliseconds).
double median_round_trip_us(const std::vector<std::chrono::steady_clock::time_point>& arrivals) {
  std::vector<double> apart;
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    apart.push_back(std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[i - 1]).count());
  }
  return median(std::move(apart));
}

// Times `send` as the answer of the message being handled, on `bare` or `channel`'s clock.
template <class Send>
void timed_answer(LegClock* bare, LegClock* channel, Send send) {
  const auto answered = std::chrono::steady_clock::now();
  LegClock* leg = nullptr;
  if (std::this_thread::get_id() == clocks.main_thread && clocks.emitting != 0) {
    leg = clocks.emitting == clocks.bare ? bare : is_channel(clocks.emitting) ? channel : nullptr;
  }
  clocks.emitting = 0;
  send();
  if (!leg) return;
  leg->to_answer_ns += std::chrono::duration<double, std::nano>(answered - clocks.arrived).count();
  leg->send_ns +=
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - answered).count();
  ++leg->calls;
}

template <class F>
F webkit_own(const char* name) {
  static_assert(sizeof(F) == sizeof(void*));
  void* found = ::dlsym(RTLD_NEXT, name);
  if (!found) {
    std::fprintf(stderr, "invoke bench: WebKit has no %s\n", name);
    std::abort();
  }
  F f;
  std::memcpy(&f, &found, sizeof f);
  return f;
}

// Binds a loopback address of `family` to `port` and lets it go: 0 when that worked, the error number
// when it did not, -1 when the machine has no such socket.
int loopback_bind_error(int family, int port) {
  const int probe = ::socket(family, SOCK_STREAM, 0);
  if (probe < 0) return -1;
  int yes = 1;
  ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  int bound;
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound = ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<std::uint16_t>(port));
    a.sin6_addr = in6addr_loopback;
    bound = ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  const int error = bound == 0 ? 0 : errno;
  ::close(probe);
  return error;
}

// The test server aborts when it cannot have its port; the bench says why first. The server takes the
// port on both loopback addresses where the machine has IPv6 loopback, so both are tried.
std::optional<std::string> port_unavailable(int port) {
  const auto text = [port](const char* address, int error) {
    return std::string(address) + ":" + std::to_string(port) + ": " + std::strerror(error);
  };
  if (const int error = loopback_bind_error(AF_INET, port); error != 0)
    return text("127.0.0.1", error > 0 ? error : EAFNOSUPPORT);
  if (loopback_bind_error(AF_INET6, 0) == 0) {
    if (const int error = loopback_bind_error(AF_INET6, port); error > 0) return text("[::1]", error);
  }
  return std::nullopt;
}

// The baseline: a handler in the page's own world that answers at once.
gboolean bare_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// The median over the rounds of `base`'s block time over `leg`'s in the same round: `leg`'s speed as a
// share of `base`'s, each round against itself.
struct PairedRatio {
  double median = 0;
  std::size_t rounds = 0;
};
PairedRatio median_paired_ratio(const nlohmann::json& result, const char* base, const char* leg) {
  const auto& blocks = result.value("blocks", nlohmann::json::object());
  if (!blocks.contains(base) || !blocks.contains(leg)) return {};
  const auto& a = blocks[base];
  const auto& b = blocks[leg];
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const double base_ms = a[i].get<double>(), leg_ms = b[i].get<double>();
    if (base_ms > 0 && leg_ms > 0) ratios.push_back(base_ms / leg_ms);
  }
  const std::size_t count = ratios.size();
  return {median(std::move(ratios)), count};
}

// What the page posts to /result, handed to the waiting driver.
class ResultBox {
 public:
  void put(std::string body) {
    {
      std::lock_guard lock(mutex_);
      if (body_) return;
      body_ = std::move(body);
    }
    changed_.notify_all();
  }
  std::optional<std::string> wait(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return body_.has_value(); });
    return body_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> body_;
};

std::optional<fw::WindowHandle> wait_for_window(const fw::AppHandle& app, std::string_view label) {
  for (int i = 0; i < 600; ++i) {
    if (auto window = app.get_window(label)) return window;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

bool on_webview(const fw::WindowHandle& window, std::function<void(WebKitWebView*)> routine) {
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  const auto posted = window.with_webview([done, routine = std::move(routine)](fw::NativeWebView native) {
    routine(fw::gtk::web_view_of(native));
    done->set_value();
  });
  if (!posted) return false;
  try {
    future.get();
  } catch (const std::future_error&) {
    return false;  // the loop went away before the routine ran
  }
  return true;
}

bool register_bare_handler(const fw::WindowHandle& window) {
  return on_webview(window, [](WebKitWebView* view) {
    clocks.main_thread = std::this_thread::get_id();
    clocks.bare_arrivals.reserve(40000);
    clocks.channel_arrivals.reserve(40000);
    clocks.bare = g_quark_from_static_string("bare");
    const guint signal =
        g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
    g_signal_add_emission_hook(signal, 0, on_emission, nullptr, nullptr);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(bare_reply), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  });
}

// The native side's own steps for one call, timed in a loop on the main thread: reading a call's head and
// payload from its text (the benched call comes as a number and reads none), the access decision (the
// caller's address as the bridge keeps it between calls), and the dispatcher's answer (with its text, unless
// it is null). Microseconds per call. Hot in the loop, they cost a fraction of what they cost in place
// between WebKit's work; the in-place clocks give the latter.
struct NativeSteps {
  double read = 0, decide = 0, dispatch = 0;
};

template <class F>
double microseconds_per_call(int n, F&& step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) step();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / n;
}

NativeSteps time_native_steps(const fw::acl::CommandAccessTable& table, const std::string& page_address,
                              const fw::WindowHandle& window, const fw::AppHandle& app) {
  constexpr int n = 100000;
  const std::string key(32, 'a');
  const std::string message = key + R"(["zelvi_app_ready",0,{}])";
  NativeSteps steps;
  volatile std::size_t sink = 0;
  steps.read = microseconds_per_call(n, [&] {
    auto call = fw::channel::read_call_message(message, key);
    auto payload = fw::read_bounded_json(call->payload);
    sink = sink + call->name.size() + payload->size();
  });
  const std::string known = page_address;
  const auto origin = fw::acl::CallerOrigin::remote(*url::parse(page_address));
  steps.decide = microseconds_per_call(n, [&] {
    const bool same = known == page_address;
    auto grants = fw::acl::admit_command_call(table, "zelvi_app_ready", "main", "main", origin);
    sink = sink + grants->size() + same;
  });
  const auto grants = *fw::acl::admit_command_call(table, "zelvi_app_ready", "main", "main", origin);
  steps.dispatch = microseconds_per_call(n, [&] {
    fw::InvokeRequest request{
        .name = "zelvi_app_ready",
        .payload = nlohmann::json::object(),
        .webview = {.label = "main", .window = window, .address = page_address},
        .app = app,
        .responder = fw::Responder(
            // As the channel answers: null as itself, anything else as its text.
            [&](fw::InvokeResult result) {
              sink = sink + (result && result->is_null() ? 0 : fw::channel::answer_text(result).size());
            }),
        .grants = grants,
    };
    shell::invoke_handler(request);
  });
  return steps;
}

}  // namespace

// The bench's stand-ins for WebKit's reply functions: the framework's channel and the bare handler, both
// linked into this program, call these, which time the answer and hand it on to WebKit's own.
extern "C" void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  static const auto own =
      webkit_own<void (*)(WebKitScriptMessageReply*, JSCValue*)>("webkit_script_message_reply_return_value");
  timed_answer(&clocks.bare_value, &clocks.channel_value, [&] { own(reply, value); });
}
extern "C" void webkit_script_message_reply_return_error_message(WebKitScriptMessageReply* reply,
                                                                 const char* message) {
  static const auto own = webkit_own<void (*)(WebKitScriptMessageReply*, const char*)>(
      "webkit_script_message_reply_return_error_message");
  timed_answer(nullptr, &clocks.channel_error, [&] { own(reply, message); });
}

int main() {
  if (const auto why = port_unavailable(kHttpsPort)) {
    std::fprintf(stderr,
                 "invoke bench: cannot bind port %d on loopback (%s). The shell's own page is "
                 "https://%.*s/ on the default https port, so the bench must serve it there: run as root or "
                 "lower net.ipv4.ip_unprivileged_port_start (tools/install-deps.sh does), and make sure no "
                 "other run (the end-to-end tests) holds the port.\n",
                 kHttpsPort, why->c_str(), static_cast<int>(hosts::app_host().size()),
                 hosts::app_host().data());
    return 1;
  }

  // As the program does for itself.
  for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"})
    if (!std::getenv(name)) ::setenv(name, "1", 1);

  ResultBox result;
  test::HttpsServer server(kHttpsPort);
  const std::string panel_path = "/app/velto";
  server.on("GET", panel_path, test::Reply::text(200, "text/html; charset=utf-8", bench_page()));
  server.on("POST", "/result", [&result](const test::RecordedRequest& request) {
    result.put(request.body);
    return test::Reply::json(204, "");
  });
  // The end-to-end hosts take the web views' extra trust from here, as the end-to-end program does.
  ::setenv("ZV_E2E_CA_FILE", server.cert_pem_path().c_str(), 1);

  const std::string start_address = shell::panel_address();
  if (!start_address.starts_with("https://" + std::string(hosts::app_host()) + panel_path + "?")) {
    std::fprintf(stderr, "invoke bench: the panel address %s is not the page this bench serves\n",
                 start_address.c_str());
    return 1;
  }

  fw::Builder builder = shell::shell_builder({shell::window_title_for_ui_language(), start_address});
  const auto assets = manifest::make_embedded_asset_table();
  auto app = builder.build(shell::build_context_on_its_own_thread(assets), fw::gtk::make_backend());
  if (!app) {
    std::fprintf(stderr, "invoke bench: %s\n", app.error().message.c_str());
    return 1;
  }

  fw::AppHandle handle = app->handle();
  std::string failure;
  nlohmann::json best;
  const auto table = manifest::build_command_access_table();
  NativeSteps native;
  std::thread driver([&] {
    const auto window = wait_for_window(handle, "main");
    if (!window) {
      failure = "the shell opened no window \"main\"";
      return (void)handle.exit(2);
    }
    if (!register_bare_handler(*window)) {
      failure = "could not reach the main window's web view";
      return (void)handle.exit(2);
    }
    const auto body = result.wait(300s);
    if (!body) {
      const auto address = window->url();
      failure = "no result from the page within 300 s (the server had " +
                std::to_string(server.request_count()) + " requests; the window is at " +
                (address ? *address : address.error().message) + ")";
      return (void)handle.exit(3);
    }
    best = nlohmann::json::parse(*body, nullptr, false);
    if (!best.is_object()) failure = "the page posted " + *body;
    else if (best.contains("error")) failure = best["error"].dump();
    if (failure.empty() && table) {
      on_webview(*window,
                 [&](WebKitWebView*) { native = time_native_steps(*table, start_address, *window, handle); });
    }
    handle.exit(failure.empty() ? 0 : 3);
  });
  const int code = app->run();
  driver.join();
  server.stop();
  if (code != 0 || !failure.empty()) {
    std::fprintf(stderr, "invoke bench: %s (exit %d)\n", failure.empty() ? "no result" : failure.c_str(),
                 code);
    return 1;
  }
  const double bare = best.value("bare", 0.0), shell = best.value("shell", 0.0);
  const double refused = best.value("refused", 0.0);
  auto us = [](double rate) { return rate > 0 ? 1e6 / rate : 0.0; };
  std::printf("bare WebKitGTK script-message round trips: %.0f/s\n", bare);
  std::printf("zelvi_app_ready invoke round trips:        %.0f/s\n", shell);
  const double work = us(best.value("work", 0.0));
  const LegClock& own = clocks.channel_value;
  const LegClock& base = clocks.bare_value;
  const double page_work = work > 0 ? work - us(bare) : 0;  // none when the work leg was not run
  const double to_answer = own.to_answer() - base.to_answer();
  const double send = own.send() - base.send();
  const double gap = us(shell) - us(bare);
  std::printf("where a call's time goes (us per call, on this run's calls):\n");
  std::printf("  bare round trip (page -> native -> page):         %7.1f\n", us(bare));
  std::printf("  zelvi_app_ready, whole round trip:                %7.1f\n", us(shell));
  std::printf("  the gap between them:                             %7.1f\n", gap);
  std::printf(
      "    the page's work of a call:                      %7.1f  (the same work around a bare call)\n",
      page_work);
  std::printf(
      "    native, from the message to its answer:         %7.1f  (channel %.1f, bare handler %.1f)\n",
      to_answer, own.to_answer(), base.to_answer());
  std::printf(
      "    WebKit sending the answer:                      %7.1f  (channel %.1f, bare handler %.1f)\n", send,
      own.send(), base.send());
  std::printf("    the rest (WebKit between the processes, noise):  %7.1f\n",
              gap - page_work - to_answer - send);
  std::printf(
      "  refused call, whole round trip:                   %7.1f  (to the refusal %.1f, sending it %.1f)\n",
      us(refused), clocks.channel_error.to_answer(), clocks.channel_error.send());
  // Each kind's blocks in the warm-up and the rounds, and the page's one first call.
  const long per_kind = static_cast<long>(kCallsPerRound) * (rounds + kWarmUpRounds);
  std::printf(
      "  answers given while their message was handled: channel %ld of %ld, bare handler %ld of %ld\n",
      own.calls, shell > 0 ? per_kind + 1 : 0, base.calls,
      (bare > 0 ? per_kind : 0) + (work > 0 ? per_kind : 0));
  std::printf(
      "  the native steps alone, hot in a loop: read from a text %.2f, caller and decision %.2f, dispatch and "
      "answer %.2f\n",
      native.read, native.decide, native.dispatch);
  // Each handler's arrivals are one kind's calls only when no other kind posts to it.
  if (!best.contains("work") && !best.contains("refused")) {
    const double bare_us = median_round_trip_us(clocks.bare_arrivals);
    const double shell_us = median_round_trip_us(clocks.channel_arrivals);
    std::printf(
        "  median round trip as the native side sees it: bare %.1f, zelvi_app_ready %.1f (ratio %.3f)\n",
        bare_us, shell_us, shell_us > 0 ? bare_us / shell_us : 0.0);
  }
  const auto paired = median_paired_ratio(best, "bare", "shell");
  std::printf("ratio zelvi_app_ready/bare: %.2f (median of %zu rounds; of the sums %.2f) (target >= 0.90)\n",
              paired.median, paired.rounds, bare > 0 ? shell / bare : 0.0);
  return 0;
}
