// The program's entry: one of the two sign-in switches, or the normal run that opens the panel in its
// main window.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/gtk/gtk_backend.h"
#include "manifest/app_context.h"
#include "src/main/fatal.h"
#include "src/main/panel_address.h"
#include "src/main/shell_app.h"
#include "src/main/signin_switches.h"
#include "src/main/standard_streams.h"
#include "src/main/ui_language.h"
#include "text/utf8.h"

namespace {

using namespace zv;

// An argument that is not valid UTF-8 is never a switch and never the start address.
std::optional<std::string_view> first_argument(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return std::nullopt;
  const std::string& first = arguments[1];
  if (!text::utf8::is_valid(first)) return std::nullopt;  // an argument holds no NUL byte
  return first;
}

// The value is built in, so setting it cannot fail.
void set_env_to_one(const char* name) { ::setenv(name, "1", /*overwrite=*/1); }

}  // namespace

int main(int argc, char** argv) {
  shell::keep_standard_streams_open();
  const std::vector<std::string> arguments(argv, argv + argc);

  if (const auto action = shell::find_signin_switch(arguments)) std::exit(shell::run_signin_switch(*action));

  // A variable that exists keeps its value, even an empty one.
  for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"})
    if (std::getenv(name) == nullptr) set_env_to_one(name);

  std::string start_address = shell::start_address_for(first_argument(arguments));
  std::string title = shell::window_title_for_ui_language();

  fw::Builder builder = shell::shell_builder({std::move(title), std::move(start_address)});

  const auto assets = manifest::make_embedded_asset_table();
  auto context = shell::build_context_on_its_own_thread(assets);

  auto app = builder.build(std::move(context), fw::gtk::make_backend());
  if (!app) shell::fatal("error while running zelvi desktop shell: " + app.error().message);
  std::exit(app->run());
}
