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
  return fill_marks(internals_source(),
                    {{"NAME", literal(internals_global)}, {"KEY", literal(key)}, {"HANDLER", literal(handler_name)}});
}

std::string answer_text(std::string_view id, const InvokeResult& result) {
  std::string text;
  text.reserve(id.size() + 16);
  text += '[';
  text += id;
  text += result ? ",1," : ",0,";
  // Written straight into the answer: no text of the value on its own.
  nlohmann::detail::serializer<nlohmann::json> writer(nlohmann::detail::output_adapter<char>(text), ' ',
                                                      nlohmann::json::error_handler_t::replace);
  if (result) {
    writer.dump(*result, false, false, 0);
  } else {
    writer.dump(nlohmann::json(result.error()), false, false, 0);
  }
  text += ']';
  return text;
}

}  // namespace zv::fw::channel
