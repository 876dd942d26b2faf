#include "framework/bridge/page_channel.h"

#include <nlohmann/json.hpp>

#include "framework/text_marks.h"

namespace zv::fw::channel {

// The internals' text, embedded from framework/scripts/internals.js by the build.
std::string_view internals_source();

namespace {

std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(-1, ' ', true); }

}  // namespace

std::string numbered_handler_name(std::string_view key) {
  return std::string(kHandlerName) + "_" + std::string(key);
}

std::string internals_script(std::string_view key, const std::vector<std::string_view>& numbered) {
  nlohmann::json names = nlohmann::json::array();
  for (std::string_view name : numbered) names.push_back(std::string(name));
  return fill_marks(internals_source(), {{"NAME", literal(kInternalsGlobal)},
                                         {"KEY", literal(key)},
                                         {"HANDLER", literal(kHandlerName)},
                                         {"NUMBERED_HANDLER", literal(numbered_handler_name(key))},
                                         {"NUMBERED", names.dump(-1, ' ', true)}});
}

std::string answer_text(const InvokeResult& result) {
  if (!result) return result.error();
  return result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zv::fw::channel
