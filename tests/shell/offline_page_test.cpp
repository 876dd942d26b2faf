#include "src/main/offline_page.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "src/main/panel_address.h"
#include "src/main/setup.h"
#include "src/main/ui_language.h"
#include "tests/shell/fake_reg.h"
#include "tests/shell/headless_app.h"

namespace zv::shell {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The retry target's literal as the page's script holds it.
std::string retry_literal(const std::string& page) {
  const std::string before = "var target = ";
  const auto start = page.find(before);
  if (start == std::string::npos) return {};
  const auto end = page.find(";\n", start);
  return page.substr(start + before.size(), end - start - before.size());
}

// What the page's script engine makes of a literal.
std::string evaluated(const std::string& literal) {
  JSCContext* context = jsc_context_new();
  JSCValue* value = jsc_context_evaluate(context, literal.data(), static_cast<gssize>(literal.size()));
  std::string text = jsc_context_get_exception(context) ? "throws" : "";
  if (text.empty()) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  g_object_unref(value);
  g_object_unref(context);
  return text;
}

TEST(OfflinePage, CarriesTheTitleTheErrorLineAndTheRetryTarget) {
  const std::string page = offline_page({"Velto", panel_address()}, 13);
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"fa\" dir=\"rtl\">"));
  EXPECT_TRUE(contains(page, "<title>Velto</title>"));
  EXPECT_TRUE(contains(page, "<h1>Velto</h1>"));
  EXPECT_TRUE(contains(page, "<small>کدِ خطا · error 13</small>"));
  EXPECT_TRUE(contains(page, "<button id=\"r\">دوباره بکوش · Retry</button>"));
  EXPECT_EQ(evaluated(retry_literal(page)), panel_address());
  EXPECT_FALSE(contains(page, "@"));  // every mark filled
}

TEST(OfflinePage, TextsAreEscapedForTheirPlace) {
  EXPECT_EQ(html_escape("a<b>&c\"d'e&amp;"), "a&lt;b&gt;&amp;c&quot;d'e&amp;amp;");
  const std::string page = offline_page({"ولتو <b>&", "x"}, -2);
  EXPECT_TRUE(contains(page, "<title>ولتو &lt;b&gt;&amp;</title>"));
  EXPECT_TRUE(contains(page, "<h1>ولتو &lt;b&gt;&amp;</h1>"));
  EXPECT_TRUE(contains(page, "error -2</small>"));

  // A target that would end the literal or the script element stays inside both, and reads back exactly.
  for (const std::string target : {"https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8",
                                   "https://app.zelvi.example/a?q=\"</script><script>alert(1)</script>",
                                   "https://app.zelvi.example/a?b=\\\"&c=<!--"}) {
    const std::string literal = retry_literal(offline_page({"Velto", target}, 6));
    EXPECT_FALSE(contains(literal, "<")) << literal;
    EXPECT_EQ(evaluated(literal), target);
  }
}

class OfflineHook : public ::testing::Test {
 protected:
  testing::FakeReg reg_;
};

TEST_F(OfflineHook, AFailedLoadOfTheMainWindowShowsThePageAndACancelledOneNothing) {
  const std::string start = "https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8";
  std::optional<bool> handled, cancelled_handled;
  std::vector<std::string> after_cancel, shown;
  std::string address;
  fw::InvokeResult from_offline_page;
  testing::run_with(
      [&](fw::AppHandle app) {
        return setup_shell({"Velto", start}, app);
      },
      [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
        cancelled_handled =
            backend
                .fail_navigation("main", {.status = fw::WebErrorStatus::OperationCanceled, .address = start})
                .value_or(false);
        after_cancel = backend.window("main")->shown_html;
        handled = backend
                      .fail_navigation("main", {.status = fw::WebErrorStatus::HostNameNotResolved,
                                                .address = start + "#x"})
                      .value_or(false);
        shown = backend.window("main")->shown_html;
        address = backend.window("main")->address;
        // The page has no origin of the platform: the own-page gate is not even reached.
        from_offline_page = backend.invoke("main", "zelvi_gate_open").get();
      });
  EXPECT_EQ(cancelled_handled, true);
  EXPECT_TRUE(after_cancel.empty());
  EXPECT_EQ(handled, true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], offline_page({window_title_for_ui_language(), start}, 13));
  EXPECT_EQ(address, "about:blank");
  ASSERT_FALSE(from_offline_page.has_value());
  EXPECT_EQ(from_offline_page.error(), "Command zelvi_gate_open not allowed by ACL");
}

TEST_F(OfflineHook, AStartAddressThatIsNoWebAddressGetsNoHook) {
  std::optional<bool> handled;
  testing::run_with(
      [&](fw::AppHandle app) {
        return setup_shell({"Velto", "HTTPS://APP.ZELVI.EXAMPLE/"}, app);
      },
      [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
        handled =
            backend.fail_navigation("main", {.status = fw::WebErrorStatus::CannotConnect}).value_or(true);
      });
  EXPECT_EQ(handled, false);
}

}  // namespace
}  // namespace zv::shell
