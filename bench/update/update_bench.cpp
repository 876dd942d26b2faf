// The installer upload, three ways, in one run:
// 1. Through the real bridge: the shell's own page (its context, setup, access table and dispatcher, in
//    the window "main") sends base64 texts of 1 to 8 MiB with `zelvi_update_chunk`, which decodes and
//    appends them; the baseline is a bare WebKitGTK script message with a reply, registered on the same
//    web view, carrying the same texts; rounds alternate, the best of each is kept.
// 2. Natively: the chunk command's decode and append of those texts against a plain open, write and close
//    of the decoded bytes, into the same directory.
// 3. The shell process's peak resident memory while the page uploads 200 MiB (decoded), against its
//    resident memory when idle just before (the web content process is not counted: it is another
//    process); the same for the same texts sent as bare script messages, which shows what WebKit's own
//    delivery of the texts costs the shell's process.
// Needs a display (run it under tests/framework/with-xvfb.sh) and the right to bind port 443.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/bridge/base64.h"
#include "framework/builder.h"
#include "framework/gtk/gtk_backend.h"
#include "manifest/app_context.h"
#include "manifest/platform_hosts.h"
#include "src/main/panel_address.h"
#include "src/main/shell_app.h"
#include "src/main/ui_language.h"
#include "src/main/update_base64.h"
#include "src/main/update_commands.h"
#include "tests/support/https_server.h"

namespace {

using namespace zv;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kHttpsPort = 443;
constexpr int rounds = 3;
constexpr std::size_t mib = 1 << 20;

// The texts are made in the page: for n MiB, n MiB of base64 symbols (of a fixed random block), which
// decode to 0.75 n MiB. One round sends 1, 2, ..., 8 MiB.
constexpr const char* page = R"html(<!doctype html><meta charset="utf-8"><title>update bench</title><script>
function post(path, body) {
  return fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(body)});
}
function text(mib) {
  var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  var block = '';
  var seed = 12345;
  for (var i = 0; i < 4096; ++i) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; block += alphabet[seed & 63]; }
  return block.repeat(mib * 256);
}
async function runBench() {
  var bare = window.webkit.messageHandlers.bare;
  var invoke = window.__ZV_FW__.core.invoke;
  var texts = [];
  var roundChars = 0;
  for (var m = 1; m <= 8; ++m) { texts.push(text(m)); roundChars += m * 1048576; }
  // Resolve each text once (a repeat may be a rope) so neither side pays for it.
  texts.forEach(function (t) { t.charCodeAt(t.length - 1); });

  // The 200 MiB upload first, measured from an idle shell: the same texts as bare script messages,
  // then through the shell's command.
  await (await post('/mark', {phase: 'bare-idle'})).text();
  for (var i = 0, bareSent = 0; bareSent < 200 * 1048576; ++i) {
    await bare.postMessage(texts[i % 8]);
    bareSent += texts[i % 8].length / 4 * 3;
  }
  await (await post('/mark', {phase: 'bare-uploaded'})).text();
  await (await post('/mark', {phase: 'idle'})).text();
  await invoke('zelvi_update_begin', {filename: 'bench-200.deb'});
  var sent = 0, events = 0, lastReceived = 0, inOrder = true;
  await window.__ZV_FW__.event.listen('zelvi://update-progress', function (e) {
    events++; if (e.payload.received < lastReceived) inOrder = false; lastReceived = e.payload.received;
  });
  for (var i = 0; sent < 200 * 1048576; ++i) {
    var t = texts[i % 8];
    sent = await invoke('zelvi_update_chunk', {data: t});
  }
  await (await post('/mark', {phase: 'uploaded', received: sent})).text();
  var uploadEvents = events, uploadInOrder = inOrder;

  var best = { bare: 0, shell: 0 };
  async function bareRound() {
    var start = performance.now();
    for (var i = 0; i < texts.length; ++i) await bare.postMessage(texts[i]);
    return roundChars / 1048576 / ((performance.now() - start) / 1000);
  }
  async function shellRound() {
    await invoke('zelvi_update_begin', {filename: 'bench.deb'});
    var start = performance.now();
    for (var i = 0; i < texts.length; ++i) await invoke('zelvi_update_chunk', {data: texts[i]});
    return roundChars / 1048576 / ((performance.now() - start) / 1000);
  }
  await bareRound(); await shellRound();  // warm-up
  for (var r = 0; r < %ROUNDS%; ++r) {
    best.bare = Math.max(best.bare, await bareRound());
    best.shell = Math.max(best.shell, await shellRound());
  }
  best.events = uploadEvents; best.inOrder = uploadInOrder;
  return best;
}
(function waitForBare() {
  if (!window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.bare)
    return setTimeout(waitForBare, 20);
  if (typeof window.__ZV_FW__ !== 'object') return post('/result', { error: 'the page has no page interface' });
  runBench().then(function (r) { return post('/result', r); },
                  function (e) { post('/result', { error: 'a call failed: ' + (e && e.message ? e.message : String(e)) }); });
})();
</script>)html";

std::string bench_page() {
  std::string text = page;
  const std::string mark = "%ROUNDS%";
  text.replace(text.find(mark), mark.size(), std::to_string(rounds));
  return text;
}

// The baseline: a handler in the page's own world that takes the text, as any receiver must, and
// answers at once.
gboolean bare_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  gchar* text = jsc_value_to_string(value);
  g_free(text);
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

bool register_bare_handler(const fw::WindowHandle& window) {
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  const auto posted = window.with_webview([done](fw::NativeWebView native) {
    WebKitUserContentManager* content =
        webkit_web_view_get_user_content_manager(fw::gtk::web_view_of(native));
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(bare_reply), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
    done->set_value();
  });
  if (!posted) return false;
  try {
    future.get();
  } catch (const std::future_error&) {
    return false;
  }
  return true;
}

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

// A line of /proc/self/status, in KiB.
long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key)) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  }
  return -1;
}

// Resets the peak resident memory to the current one.
bool reset_peak() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The chunk command's decode and append against a plain write of the decoded bytes, best of `rounds`
// alternating rounds over the texts of 1 to 8 MiB.
void native_bench(const std::filesystem::path& dir) {
  std::mt19937 random(12345);
  std::vector<std::string> texts;
  std::vector<std::vector<std::uint8_t>> decoded;
  std::size_t text_bytes = 0;
  for (std::size_t m = 1; m <= 8; ++m) {
    std::vector<std::uint8_t> bytes(m * mib / 4 * 3);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    texts.push_back(fw::encode_base64(bytes));
    text_bytes += texts.back().size();
    decoded.push_back(std::move(bytes));
  }
  shell::UpdateSlot slot;
  const auto plain = dir / "plain.deb";
  double best_append = 1e9, best_write = 1e9, best_decode = 1e9;
  for (int r = 0; r < rounds + 1; ++r) {
    if (!shell::begin_download(slot, "native.deb", 0))
      return (void)std::fprintf(stderr, "update bench: no download\n");
    auto start = Clock::now();
    for (const auto& text : texts) {
      if (!shell::append_chunk(slot, text))
        return (void)std::fprintf(stderr, "update bench: a chunk failed\n");
    }
    const double append = seconds(Clock::now() - start);

    ::close(::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    start = Clock::now();
    for (const auto& bytes : decoded) {
      const int fd = ::open(plain.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        return (void)std::fprintf(stderr, "update bench: the plain write failed\n");
      }
      ::close(fd);
    }
    const double write = seconds(Clock::now() - start);

    start = Clock::now();
    for (const auto& text : texts) (void)shell::decode_base64(text);
    const double decode = seconds(Clock::now() - start);
    if (r == 0) continue;  // warm-up
    best_append = std::min(best_append, append);
    best_write = std::min(best_write, write);
    best_decode = std::min(best_decode, decode);
  }
  const double text_mib = static_cast<double>(text_bytes) / mib;
  std::printf("plain write of the decoded bytes:      %.0f MiB/s of text\n", text_mib / best_write);
  std::printf("chunk decode and append:               %.0f MiB/s of text (decoding alone %.0f MiB/s)\n",
              text_mib / best_append, text_mib / best_decode);
  std::printf("ratio decode-and-append/plain write: %.2f (target >= 0.80)\n", best_write / best_append);
}

std::optional<fw::WindowHandle> wait_for_window(const fw::AppHandle& app, std::string_view label) {
  for (int i = 0; i < 600; ++i) {
    if (auto window = app.get_window(label)) return window;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

}  // namespace

int main() {
  for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"})
    if (!std::getenv(name)) ::setenv(name, "1", 1);

  // The downloads go to a directory of the bench's own, removed at the end.
  std::string pattern = (std::filesystem::temp_directory_path() / "zv-update-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::perror("update bench: mkdtemp"), 1;
  const std::filesystem::path tmp = pattern;
  ::setenv("TMPDIR", tmp.c_str(), 1);
  struct Remove {
    std::filesystem::path dir;
    ~Remove() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } remove{tmp};

  native_bench(tmp);

  ResultBox result;
  long idle_kib = -1, peak_kib = -1, bare_idle_kib = -1, bare_peak_kib = -1;
  std::uint64_t uploaded = 0;
  test::HttpsServer server(kHttpsPort);
  const std::string panel_path = "/app/velto";
  server.on("GET", panel_path, test::Reply::text(200, "text/html; charset=utf-8", bench_page()));
  server.on("POST", "/mark", [&](const test::RecordedRequest& request) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const std::string phase = body.value("phase", "");
    if (phase == "idle" || phase == "bare-idle") {
      (phase == "idle" ? idle_kib : bare_idle_kib) = status_kib("VmRSS:");
      if (!reset_peak()) idle_kib = bare_idle_kib = -1;
    } else if (phase == "bare-uploaded") {
      bare_peak_kib = status_kib("VmHWM:");
    } else {
      peak_kib = status_kib("VmHWM:");
      uploaded = body.value("received", std::uint64_t{0});
    }
    return test::Reply::json(200, "{}");
  });
  server.on("POST", "/result", [&result](const test::RecordedRequest& request) {
    result.put(request.body);
    return test::Reply::json(204, "");
  });
  ::setenv("ZV_E2E_CA_FILE", server.cert_pem_path().c_str(), 1);

  const std::string start_address = shell::panel_address();
  fw::Builder builder = shell::shell_builder({shell::window_title_for_ui_language(), start_address});
  const auto assets = manifest::make_embedded_asset_table();
  auto app = builder.build(shell::build_context_on_its_own_thread(assets), fw::gtk::make_backend());
  if (!app) return std::fprintf(stderr, "update bench: %s\n", app.error().message.c_str()), 1;

  fw::AppHandle handle = app->handle();
  std::string failure;
  nlohmann::json best;
  std::thread driver([&] {
    const auto window = wait_for_window(handle, "main");
    if (!window || !register_bare_handler(*window)) {
      failure = "no main window to measure in";
      return (void)handle.exit(2);
    }
    const auto body = result.wait(600s);
    if (!body) {
      failure = "no result from the page within 600 s";
      return (void)handle.exit(3);
    }
    best = nlohmann::json::parse(*body, nullptr, false);
    if (!best.is_object()) failure = "the page posted " + *body;
    else if (best.contains("error")) failure = best["error"].dump();
    handle.exit(failure.empty() ? 0 : 3);
  });
  const int code = app->run();
  driver.join();
  server.stop();
  if (code != 0 || !failure.empty()) {
    std::fprintf(stderr, "update bench: %s (exit %d)\n", failure.empty() ? "no result" : failure.c_str(),
                 code);
    return 1;
  }
  const double bare = best.value("bare", 0.0), shell = best.value("shell", 0.0);
  std::printf("bare WebKitGTK script messages, 1-8 MiB texts: %.0f MiB/s\n", bare);
  std::printf("zelvi_update_chunk through the bridge:         %.0f MiB/s\n", shell);
  std::printf("ratio zelvi_update_chunk/bare: %.2f (target >= 0.50)\n", bare > 0 ? shell / bare : 0.0);
  std::printf(
      "200 MiB as bare script messages: shell idle RSS %.1f MiB, peak %.1f MiB, peak above idle %.1f MiB\n",
      bare_idle_kib / 1024.0, bare_peak_kib / 1024.0, (bare_peak_kib - bare_idle_kib) / 1024.0);
  std::printf(
      "200 MiB upload (%llu bytes, %d progress events%s): shell idle RSS %.1f MiB, peak %.1f MiB, "
      "peak above idle %.1f MiB (target <= 64)\n",
      static_cast<unsigned long long>(uploaded), best.value("events", 0),
      best.value("inOrder", false) ? ", in order" : ", OUT OF ORDER", idle_kib / 1024.0, peak_kib / 1024.0,
      (peak_kib - idle_kib) / 1024.0);
  return 0;
}
