#include "framework/bridge/page_event_script.h"

#include "framework/bridge/page_channel.h"
#include "framework/text_marks.h"

namespace zv::fw {

// framework/scripts/page_event.js, embedded by the build.
std::string_view page_event_source();

namespace {

// Both texts as JSON with every non-ASCII character escaped: valid script literals whatever they hold.
template <class Json>
std::string event_script(std::string_view event, const Json& payload) {
  std::string name =
      nlohmann::json(std::string(event)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string data = payload.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  const std::string internals = nlohmann::json(std::string(channel::kInternalsGlobal)).dump();
  return fill_marks(page_event_source(), {{"INTERNALS", internals}, {"EVENT", name}, {"PAYLOAD", data}});
}

}  // namespace

std::string page_event_script(std::string_view event, const nlohmann::json& payload) {
  return event_script(event, payload);
}

std::string page_event_script(std::string_view event, const nlohmann::ordered_json& payload) {
  return event_script(event, payload);
}

}  // namespace zv::fw
