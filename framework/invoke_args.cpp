#include "framework/invoke_args.h"

#include <cmath>
#include <limits>

#include "framework/bridge/bounded_json.h"

namespace zv::fw::args {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(detail);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

std::string too_deep(std::string_view command, std::string_view key) {
  std::string detail = "nested deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects";
  if (key.empty())
    return "invalid args for command `" + std::string(command) + "`: the arguments are " + detail;
  return invalid_args(key, command, "the value is " + detail);
}

namespace {

// How the JSON reader names a value it found, for its type messages.
std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string: return "string " + value.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

std::string type_message(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string value_message(const nlohmann::json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

template <class T>
std::expected<T, std::string> convert(const nlohmann::json& value);

template <>
std::expected<nlohmann::json, std::string> convert(const nlohmann::json& value) {
  return value;
}

template <>
std::expected<std::string, std::string> convert(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(type_message(value, "a string"));
  return value.get<std::string>();
}

template <>
std::expected<bool, std::string> convert(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::unexpected(type_message(value, "a boolean"));
  return value.get<bool>();
}

template <>
std::expected<double, std::string> convert(const nlohmann::json& value) {
  if (!value.is_number()) return std::unexpected(type_message(value, "a number"));
  return value.get<double>();
}

template <>
std::expected<std::uint64_t, std::string> convert(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    if (value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::unexpected(value_message(value, "a non-negative integer"));
  }
  return std::unexpected(type_message(value, "a non-negative integer"));
}

template <>
std::expected<std::int64_t, std::string> convert(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(u);
    return std::unexpected(value_message(value, "an integer"));
  }
  return std::unexpected(type_message(value, "an integer"));
}

// The value under `key`: null when absent (or the payload is no object); an error for a bytes payload.
std::expected<const nlohmann::json*, std::string> lookup(std::string_view command,
                                                         const InvokePayload& payload, std::string_view key) {
  const auto* json = std::get_if<nlohmann::json>(&payload);
  if (!json) return std::unexpected(invalid_args(key, command, bytes_payload(command, key)));
  if (!json->is_object()) return nullptr;
  auto found = json->find(key);
  return found == json->end() ? nullptr : &*found;
}

}  // namespace

template <class T>
std::expected<T, std::string> required(std::string_view command, const InvokePayload& payload,
                                       std::string_view key) {
  auto value = lookup(command, payload, key);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return std::unexpected(invalid_args(key, command, missing_key(command, key)));
  auto converted = convert<T>(**value);
  if (!converted) return std::unexpected(invalid_args(key, command, converted.error()));
  return converted;
}

template <class T>
std::expected<std::optional<T>, std::string> optional(std::string_view command, const InvokePayload& payload,
                                                      std::string_view key) {
  auto value = lookup(command, payload, key);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value || (*value)->is_null()) return std::optional<T>{};
  auto converted = convert<T>(**value);
  if (!converted) return std::unexpected(invalid_args(key, command, converted.error()));
  return std::optional<T>(std::move(*converted));
}

#define ZV_FW_ARG_TYPE(T)                                                                                   \
  template std::expected<T, std::string> required<T>(std::string_view, const InvokePayload&,                \
                                                     std::string_view);                                     \
  template std::expected<std::optional<T>, std::string> optional<T>(std::string_view, const InvokePayload&, \
                                                                    std::string_view);
ZV_FW_ARG_TYPE(std::string)
ZV_FW_ARG_TYPE(bool)
ZV_FW_ARG_TYPE(double)
ZV_FW_ARG_TYPE(std::int64_t)
ZV_FW_ARG_TYPE(std::uint64_t)
ZV_FW_ARG_TYPE(nlohmann::json)
#undef ZV_FW_ARG_TYPE

}  // namespace zv::fw::args
