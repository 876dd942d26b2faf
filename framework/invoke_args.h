#pragma once
// Taking a command's arguments from the call's payload, with the framework's argument answers:
//   "invalid args `<key>` for command `<command>`: <detail>"
// where the detail says that a required key is absent, that the call sent bytes instead of JSON, or that
// the value has the wrong JSON type. A payload that is JSON but not an object has no keys. An optional
// argument that is absent or null counts as not given.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/invoke.h"

namespace zv::fw::args {

// T is one of: std::string, bool, double, std::int64_t, std::uint64_t (a non-negative integer),
// nlohmann::json (any value).
template <class T>
std::expected<T, std::string> required(std::string_view command, const InvokePayload& payload,
                                       std::string_view key);
template <class T>
std::expected<std::optional<T>, std::string> optional(std::string_view command, const InvokePayload& payload,
                                                      std::string_view key);

template <class T>
std::expected<T, std::string> required(const InvokeRequest& call, std::string_view key) {
  return required<T>(call.name, call.payload, key);
}
template <class T>
std::expected<std::optional<T>, std::string> optional(const InvokeRequest& call, std::string_view key) {
  return optional<T>(call.name, call.payload, key);
}

// The answer texts, for tests and for arguments taken by hand.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);
std::string missing_key(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);
// Arguments nested deeper than the page channel reads: in the top-level member `key`, or (`key` empty)
// in arguments that are no object.
std::string too_deep(std::string_view command, std::string_view key);

}  // namespace zv::fw::args
