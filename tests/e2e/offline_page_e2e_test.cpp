// The real program against a platform that cannot be reached: the main window shows the offline page,
// whose retry goes to the start address until the platform answers again; a page cannot close its window.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "tests/e2e/eventually.h"
#include "tests/e2e/shell_run.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using zv::test::eventually;

// The text of the page shown in `window`, as the user would copy it: select all, copy, read the clipboard.
std::string copied_page_text(ShellRun& run, const std::string& window) {
  run.x().run({"xdotool", "windowfocus", "--sync", window});
  run.x().run({"xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
  std::this_thread::sleep_for(200ms);
  return run.x().run({"xclip", "-o", "-selection", "clipboard"});
}

// Waits until the page's text holds `part`; the selection is cleared again, for the screenshots.
std::string wait_for_page_text(ShellRun& run, const std::string& window, const std::string& part) {
  std::string text;
  eventually([&] { return contains(text = copied_page_text(run, window), part); }, 20s);
  run.x().run({"xdotool", "mousemove", "--window", window, "40", "900", "click", "1"});
  std::this_thread::sleep_for(200ms);
  return text;
}

// The centre of the screen's pixels of one colour (the retry button's green), from a raw screenshot.
std::optional<std::pair<int, int>> centre_of_colour(ShellRun& run, std::uint8_t r, std::uint8_t g,
                                                    std::uint8_t b) {
  const std::string path = run.artifact_path("offline-page-screen.rgb");
  run.x().run({"import", "-window", "root", "-depth", "8", "rgb:" + path});
  std::ifstream in(path, std::ios::binary);
  const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  constexpr int kWidth = 1920;
  long sx = 0, sy = 0, n = 0;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const auto near = [](char have, std::uint8_t want) {
      return std::abs(static_cast<std::uint8_t>(have) - want) <= 2;
    };
    if (near(pixels[i], r) && near(pixels[i + 1], g) && near(pixels[i + 2], b)) {
      const long at = static_cast<long>(i / 3);
      sx += at % kWidth;
      sy += at / kWidth;
      ++n;
    }
  }
  if (n < 100) return std::nullopt;
  return std::pair{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

// A platform that takes connections and drops them at once, on both loopback addresses of the https
// port; it counts the connections.
class DroppingPlatform {
 public:
  DroppingPlatform() {
    listen_on(AF_INET);
    listen_on(AF_INET6);
    thread_ = std::thread([this] { serve(); });
  }
  ~DroppingPlatform() {
    stop_ = true;
    thread_.join();
    for (int s : sockets_) ::close(s);
  }
  int connections() const { return connections_; }
  bool listening() const { return !sockets_.empty(); }

 private:
  void listen_on(int family) {
    const int s = ::socket(family, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address{};
    socklen_t size;
    if (family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
      v4->sin_family = AF_INET;
      v4->sin_port = htons(443);
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *v4;
    } else {
      ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(443);
      v6->sin6_addr = in6addr_loopback;
      size = sizeof *v6;
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(s, 16) != 0) {
      ::close(s);
      return;
    }
    sockets_.push_back(s);
  }
  void serve() {
    while (!stop_) {
      std::vector<pollfd> fds;
      for (int s : sockets_) fds.push_back({s, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (const auto& fd : fds) {
        if (!(fd.revents & POLLIN)) continue;
        const int c = ::accept(fd.fd, nullptr, nullptr);
        if (c < 0) continue;
        ++connections_;
        ::close(c);
      }
    }
  }
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

constexpr const char* kErrorWords = "کدِ خطا · error ";

TEST(OfflinePage, AHostThatDoesNotResolveShowsTheOfflinePage) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  // The panel host of this run resolves nowhere; the program opens the panel address on it.
  ASSERT_TRUE(run.start({}, {"ZV_E2E_APP_HOST=app.zelvi.invalid"}));
  const auto window = run.x().wait_for_window("Velto", 30s);
  ASSERT_TRUE(window) << run.log();
  const std::string text = wait_for_page_text(run, *window, kErrorWords);
  run.x().screenshot(run.artifact_path("offline-page.png"));
  EXPECT_TRUE(contains(text, "Velto\n")) << text;
  EXPECT_TRUE(contains(text, std::string(kErrorWords) + "13")) << text;
  EXPECT_TRUE(contains(text, "The Zelvi server cannot be reached.")) << text;
  EXPECT_EQ(run.server().request_count(), 0u);
  EXPECT_TRUE(run.running());
}

TEST(OfflinePage, RetriesGoToTheStartAddressUntilThePlatformAnswers) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  // An error status is a page the server sent: it is shown as served.
  run.server().on("GET", "/app/velto",
                  test::Reply::text(500, "text/html",
                                    report_page("report({kind: 'history', length: history.length});")));
  run.server().stop();  // the platform refuses connections
  const std::string start = run.app_url("/app/velto?standalone=1&from=e2e");
  ASSERT_TRUE(run.start({start}, {"LANG=fa_IR.UTF-8"}));
  const auto window = run.x().wait_for_window("ولتو", 30s);
  ASSERT_TRUE(window) << run.log();
  const std::string text = wait_for_page_text(run, *window, kErrorWords);
  run.x().screenshot(run.artifact_path("offline-page-fa.png"));
  EXPECT_TRUE(contains(text, "ولتو\n")) << text;
  EXPECT_TRUE(contains(text, std::string(kErrorWords) + "12")) << text;

  // Thirty retries by the button against a platform that drops every connection.
  const auto button = centre_of_colour(run, 0x2f, 0x8f, 0x5b);
  ASSERT_TRUE(button) << "no retry button on the screen";
  run.x().run({"xdotool", "mousemove", std::to_string(button->first), std::to_string(button->second)});
  {
    DroppingPlatform dropping;
    ASSERT_TRUE(dropping.listening());
    for (int retry = 0; retry < 30; ++retry) {
      const int before = dropping.connections();
      ASSERT_TRUE(eventually(
          [&] {
            run.x().run({"xdotool", "click", "1"});
            return eventually([&] { return dropping.connections() > before; }, 1s);
          },
          20s))
          << "retry " << retry << " did not reach the platform";
      std::this_thread::sleep_for(150ms);  // the next offline page takes the place of the failed load
    }
    EXPECT_TRUE(eventually([&] { return contains(copied_page_text(run, *window), kErrorWords); }, 10s));
  }

  // The platform is back; the next retry loads the panel at the start address exactly.
  run.server().restart();
  std::this_thread::sleep_for(300ms);
  run.x().run({"xdotool", "click", "1"});
  const auto reports = run.reports(2, 30s);
  ASSERT_EQ(reports.size(), 2u) << run.log();
  // The two reports may arrive in either order.
  const auto& early = reports[0]["kind"] == "early" ? reports[0] : reports[1];
  const auto& history = reports[0]["kind"] == "early" ? reports[1] : reports[0];
  EXPECT_EQ(early["href"], start);
  EXPECT_EQ(early["panel"], start);
  // The retries left no entries in the window's history.
  ASSERT_TRUE(history["length"].is_number()) << history.dump();
  EXPECT_LE(history["length"].get<int>(), 2) << history.dump();
  for (const auto& request : run.server().requests()) {
    if (request.path == "/app/velto") {
      EXPECT_EQ(request.target, "/app/velto?standalone=1&from=e2e");
    }
  }
  run.x().screenshot(run.artifact_path("offline-page-recovered.png"));
  EXPECT_FALSE(contains(copied_page_text(run, *window), kErrorWords));
}

TEST(PageRequests, APagesCloseRequestLeavesTheProgramRunning) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  run.serve_report_page("report({kind: 'closing'}).then(() => window.close());");
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  ASSERT_EQ(run.reports(2, 60s).size(), 2u) << run.log();
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(run.running());
  EXPECT_TRUE(run.x().wait_for_window("Velto", 2s));
}

// The window belongs to the installed desktop entry and icons: its class is the application id, and it
// carries the installed icon sizes besides the built-in one.
TEST(DesktopIdentity, TheWindowClassIsTheApplicationIdAndTheInstalledIconsAreTheWindowsIcons) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  namespace fs = std::filesystem;
  for (const auto& [file, size] :
       std::vector<std::pair<std::string, std::string>>{{"32x32.png", "32x32"},
                                                        {"128x128.png", "128x128"},
                                                        {"128x128@2x.png", "256x256"},
                                                        {"icon.png", "512x512"}}) {
    const fs::path dir = run.home() + "/.local/share/icons/hicolor/" + size + "/apps";
    fs::create_directories(dir);
    fs::copy_file(std::string(ZV_E2E_SOURCE_DIR) + "/desktop-icons/" + file,
                  dir / "io.zelvi.desktop.velto.png");
  }
  run.serve_report_page();
  ASSERT_TRUE(run.start({run.app_url("/app/velto")}));
  const auto window = run.x().wait_for_window("Velto", 30s);
  ASSERT_TRUE(window) << run.log();
  EXPECT_EQ(run.x().property(*window, "WM_CLASS"),
            "WM_CLASS(STRING) = \"io.zelvi.desktop.velto\", \"io.zelvi.desktop.velto\"\n");
  const std::string icons = run.x().property(*window, "_NET_WM_ICON");
  std::set<std::string> sizes;
  const std::regex size_pattern(R"(Icon \((\d+) x (\d+)\))");
  for (auto it = std::sregex_iterator(icons.begin(), icons.end(), size_pattern); it != std::sregex_iterator();
       ++it) {
    sizes.insert((*it)[1].str() + "x" + (*it)[2].str());
  }
  // The toolkit hands the window manager the sizes up to 128 (it leaves out the largest).
  for (const char* size : {"16x16", "32x32", "128x128"}) EXPECT_TRUE(sizes.contains(size)) << size;
}

}  // namespace
}  // namespace zv::e2e
