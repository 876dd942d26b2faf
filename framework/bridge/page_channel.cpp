#include "framework/bridge/page_channel.h"

#include <nlohmann/json.hpp>

#include "framework/text_marks.h"

namespace zv::fw::channel {

// The two scripts' texts, embedded from framework/scripts/ by the build.
//
// internals.js, main world: everything it relies on is taken before the page's own scripts run, so a page
// that replaces a built-in later does not change how calls travel.
// relay.js, the framework's own script world: the page's scripts cannot see it. The key stays in its
// closure.
std::string_view internals_source();
std::string_view relay_source();

namespace {

std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(-1, ' ', true); }

}  // namespace

std::string internals_script() { return fill_marks(internals_source(), {{"NAME", literal(internals_global)}}); }

std::string relay_script(std::string_view key) {
  // The key is spliced into each message as JSON text: a literal of its literal.
  return fill_marks(relay_source(), {{"KEY", literal(literal(key))}, {"HANDLER", literal(handler_name)}});
}

}  // namespace zv::fw::channel
