// Failed loads of a window's top frame reach the window's hook with their WebView2 status, from real
// failures of the network (a name that does not resolve, a refused connection, an untrusted certificate,
// a load cancelled by the next one); a page the server sent with an error status is no failure; a page
// shown from an HTML string has the address about:blank.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "tests/framework/gtk_app.h"
#include "tests/support/https_server.h"

namespace zv::fw {
namespace {

using test::GtkRun;
using test::poll;

// A loopback port on which nothing listens: bound once to learn a free number, then closed.
int refused_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

struct Failures {
  std::mutex mutex;
  std::map<std::string, std::vector<NavigationFailure>> by_window;
  std::vector<NavigationFailure> of(const std::string& label) {
    std::lock_guard lock(mutex);
    return by_window[label];
  }
};

TEST(GtkNavigation, FailedLoadsReachTheHookWithTheirWebView2Status) {
  zv::test::HttpsServer server;
  server.on("GET", "/error.html",
            zv::test::Reply::text(500, "text/html", "<!doctype html><title>served 500</title>"));
  server.on("GET", "/held.html", zv::test::Reply{.never_answer = true});
  server.on("GET", "/next.html",
            zv::test::Reply::text(200, "text/html", "<!doctype html><title>next</title>"));
  const std::string refused = "https://127.0.0.1:" + std::to_string(refused_port()) + "/";

  struct Case {
    std::string label, address;
    std::optional<WebErrorStatus> status;  // none: the load does not fail
  };
  const std::vector<Case> cases{
      {"unresolved", "https://nowhere.invalid/", WebErrorStatus::HostNameNotResolved},
      {"refused", refused, WebErrorStatus::CannotConnect},
      {"untrusted", server.url("127.0.0.1") + "/error.html", WebErrorStatus::CertificateIsInvalid},
      {"http-error", server.url("localhost") + "/error.html", std::nullopt},
  };

  GtkRun run;
  run.builder.trust({.pem_file = server.cert_pem_path(), .hosts = {"localhost"}});
  auto failures = std::make_shared<Failures>();
  run.builder.setup([&, failures](AppHandle app) -> std::expected<void, Error> {
    std::vector<WindowOptions> windows;
    for (const auto& c : cases)
      windows.push_back({.label = c.label, .address = WindowAddress::external(c.address)});
    windows.push_back(
        {.label = "cancelled", .address = WindowAddress::external(server.url("localhost") + "/held.html")});
    for (auto& options : windows) {
      auto w = app.create_window(options);
      if (!w) return std::unexpected(w.error());
      (void)w->on_navigation_failed([failures, label = options.label](const NavigationFailure& f) {
        std::lock_guard lock(failures->mutex);
        failures->by_window[label].push_back(f);
      });
    }
    return {};
  });

  std::string served_title, cancelled_next_title, shown_address, shown_title;
  int code = run.run([&](AppHandle app) {
    for (const auto& c : cases) {
      if (!c.status) continue;
      poll([&] { return failures->of(c.label).size(); }, [](std::size_t n) { return n > 0; });
    }
    served_title = test::wait_for_title(*app.get_window("http-error"));

    // The held load is replaced by the next one.
    WindowHandle cancelled = *app.get_window("cancelled");
    server.wait_for_requests(1, std::chrono::seconds(10));
    poll([&] { return server.requests().size(); }, [](std::size_t n) { return n >= 2; });
    ASSERT_TRUE(cancelled.navigate(server.url("localhost") + "/next.html"));
    cancelled_next_title =
        poll([&] { return test::page_title(cancelled); }, [](const std::string& t) { return t == "next"; });

    // An HTML string is shown under about:blank, which takes no origin from the page before it.
    WindowHandle unresolved = *app.get_window("unresolved");
    ASSERT_TRUE(
        unresolved.show_html("<!doctype html><meta charset=utf-8><title>shown ولتو</title><h1>x</h1>"));
    shown_title =
        poll([&] { return test::page_title(unresolved); }, [](const std::string& t) { return !t.empty(); });
    shown_address = unresolved.url().value_or("");
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;

  for (const auto& c : cases) {
    const auto seen = failures->of(c.label);
    if (!c.status) {
      EXPECT_TRUE(seen.empty()) << c.label;
      continue;
    }
    ASSERT_EQ(seen.size(), 1u) << c.label;
    EXPECT_EQ(seen[0].status, *c.status) << c.label << ": " << static_cast<int>(seen[0].status);
    EXPECT_EQ(seen[0].address, c.address) << c.label;
  }
  EXPECT_EQ(served_title, "served 500");
  const auto cancelled = failures->of("cancelled");
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0].status, WebErrorStatus::OperationCanceled);
  EXPECT_EQ(cancelled[0].address, server.url("localhost") + "/held.html");
  EXPECT_EQ(cancelled_next_title, "next");
  EXPECT_EQ(shown_title, "shown ولتو");
  EXPECT_EQ(shown_address, "about:blank");
}

TEST(GtkNavigation, APagesCloseRequestLeavesTheWindowOpen) {
  GtkRun run({{"/index.html",
               "<!doctype html><title>open</title><script>addEventListener('load', () => "
               "{ window.close(); setTimeout(() => document.title = 'asked', 300); });</script>"}});
  run.builder.setup(test::opening({{.label = "main"}}));
  std::string title;
  bool still_open = false;
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    title = poll([&] { return test::page_title(w); }, [](const std::string& t) { return t == "asked"; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    still_open = app.get_window("main").has_value() && w.is_visible().value_or(false);
    app.exit(0);
  });
  EXPECT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(title, "asked");
  EXPECT_TRUE(still_open);
}

}  // namespace
}  // namespace zv::fw
