#include "framework/bridge/page_channel.h"

#include <nlohmann/json.hpp>

#include "framework/text_marks.h"

namespace zv::fw::channel {

// The internals' text, embedded from framework/scripts/internals.js by the build.
std::string_view internals_source();

namespace {

std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(-1, ' ', true); }

}  // namespace

std::string internals_script(std::string_view key) {
  return fill_marks(internals_source(), {{"NAME", literal(kInternalsGlobal)},
                                         {"KEY", literal(key)},
                                         {"HANDLER", literal(kHandlerName)}});
}

std::string answer_text(const InvokeResult& result) {
  if (!result) return result.error();
  return result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zv::fw::channel
