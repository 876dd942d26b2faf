// The program's entry: one of the two sign-in switches, or the normal run that opens the panel in its
// main window.
#include <glib.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/builder.h"
#include "framework/gtk/gtk_backend.h"
#include "manifest/app_context.h"
#include "manifest/platform_hosts.h"
#include "src/main/dispatcher.h"
#include "src/main/fatal.h"
#include "src/main/panel_address.h"
#include "src/main/setup.h"
#include "src/main/signin_switches.h"
#include "src/main/ui_language.h"

namespace {

using namespace zv;

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

void set_env_to_one(const char* name) { ::setenv(name, "1", 1); }

// The context is large to build, so it is built on a thread of its own with a big stack while main waits.
manifest::ApplicationContext build_context_on_its_own_thread(const manifest::EmbeddedAssetTable& assets) {
  struct Job {
    const manifest::EmbeddedAssetTable* assets;
    manifest::ApplicationContext context;
  } job{&assets, {}};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        auto* job = static_cast<Job*>(raw);
        manifest::app_context(*job->assets, job->context);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (started != 0)
    shell::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

// An argument that is not valid UTF-8 is never a switch and never the start address.
std::optional<std::string_view> first_argument(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return std::nullopt;
  const std::string& first = arguments[1];
  if (!g_utf8_validate(first.data(), static_cast<gssize>(first.size()), nullptr)) return std::nullopt;
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);

  if (const auto action = shell::find_signin_switch(arguments)) std::exit(shell::run_signin_switch(*action));

  for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"})
    if (!std::getenv(name)) set_env_to_one(name);

  shell::panel_address();
  std::string start_address = shell::start_address_for(first_argument(arguments));
  std::string title = shell::window_title_for_ui_language();

  fw::Builder builder;
  builder.invoke_handler(shell::invoke_handler);
  builder.setup([inputs = shell::SetupInputs{std::move(title), std::move(start_address)}](
                    fw::AppHandle app) mutable { return shell::setup_shell(std::move(inputs), app); });
  if (const auto ca = hosts::extra_trusted_ca_file(); !ca.empty()) {
    builder.trust({std::filesystem::path(ca),
                   {std::string(hosts::app_host()), std::string(hosts::other_product_host())}});
  }

  const auto assets = manifest::make_embedded_asset_table();
  auto context = build_context_on_its_own_thread(assets);

  auto app = builder.build(std::move(context), fw::gtk::make_backend());
  if (!app) shell::fatal("error while running zelvi desktop shell: " + app.error().message);
  std::exit(app->run());
}
