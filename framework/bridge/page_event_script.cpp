#include "framework/bridge/page_event_script.h"

#include "framework/bridge/page_channel.h"

namespace zv::fw {
namespace {

// Both texts as JSON with every non-ASCII character escaped: valid script literals whatever they hold.
template <class Json>
std::string event_script(std::string_view event, const Json& payload) {
  std::string name = nlohmann::json(std::string(event)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string data = payload.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "(function(){var i=window[" + nlohmann::json(std::string(channel::internals_global)).dump() +
         "];if(i&&i.dispatchEvent)i.dispatchEvent(" + name + "," + data + ");})();";
}

}  // namespace

std::string page_event_script(std::string_view event, const nlohmann::json& payload) {
  return event_script(event, payload);
}

std::string page_event_script(std::string_view event, const nlohmann::ordered_json& payload) {
  return event_script(event, payload);
}

}  // namespace zv::fw
