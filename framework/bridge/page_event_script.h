#pragma once
// The script by which the framework hands an event to a page's listeners.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zv::fw {

// Runs in the page's top frame; does nothing on a page without the framework's page interface.
std::string page_event_script(std::string_view event, const nlohmann::json& payload);
std::string page_event_script(std::string_view event, const nlohmann::ordered_json& payload);

}  // namespace zv::fw
