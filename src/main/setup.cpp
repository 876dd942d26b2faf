#include "src/main/setup.h"

#include <utility>

#include "framework/error.h"
#include "framework/url/url.h"
#include "shared-signin/src/signin_switch.h"
#include "src/main/boot_language.h"
#include "src/main/fatal.h"
#include "src/main/offline_page.h"
#include "src/main/page_script.h"
#include "src/main/ui_language.h"
#include "src/main/update_slot.h"
#include "src/signin/signout_watcher.h"
#include "src/signin/startup_resume.h"

namespace zv::shell {
namespace {

constexpr fw::Size kMainInnerSize{1280, 800};
constexpr fw::Size kMainMinimumSize{480, 360};

bool begins_with_http(std::string_view address) { return address.starts_with("http"); }

// A web address opens as itself; anything else opens the embedded start page.
fw::WindowAddress main_window_address(const std::string& first_address) {
  if (!begins_with_http(first_address)) return fw::WindowAddress::app("index.html");
  const auto parsed = url::parse(first_address);
  if (!parsed) fatal("invalid start address");
  return fw::WindowAddress::external(parsed->href());
}

}  // namespace

std::expected<void, fw::Error> setup_shell(SetupInputs inputs, fw::AppHandle app) {
  app.emplace<UpdateSlot>();

  // The hand-off address when the shared session resumes, else the start address. Everything that
  // outlives this first page (the page script's address, the watchers) stays bound to the start address.
  const std::string first_address = resume_shared_session(inputs.start_address);

  // Settled before the registry is asked: an address that cannot open ends the process right here.
  fw::WindowAddress address = main_window_address(first_address);

  const auto& config = app.context().config;
  const std::string boot_lang =
      probe_boot_language({config.product_name, config.publisher, config.identifier});

  fw::WindowOptions main;
  main.label = "main";
  main.address = std::move(address);
  main.title = std::move(inputs.title);
  main.inner_size = kMainInnerSize;
  main.min_inner_size = kMainMinimumSize;
  main.maximized = true;
  main.visible = true;
  main.initialization_scripts.push_back(main_window_script(inputs.start_address, boot_lang));
  auto window = app.create_window(std::move(main));
  ZV_TRY(window);

  // Bound to the start address, never to a hand-off address: every retry goes there.
  if (begins_with_http(inputs.start_address)) {
    install_navigation_failed_hook({window_title_for_ui_language(), inputs.start_address}, *window);
  }

  // The switch is read again: the sign-out watchers exist only while the shared sign-in is on.
  if (signin::shared_signin_enabled()) start_signout_watchers(*window, inputs.start_address);
  return {};
}

}  // namespace zv::shell
