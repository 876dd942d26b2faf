// The framework's argument answers for the arguments a command takes from its call.
#include <gtest/gtest.h>

#include "framework/invoke_args.h"

namespace zv::fw {
namespace {

struct Call {
  std::string name;
  InvokePayload payload;
};
Call call_of(std::string name, InvokePayload payload) { return {std::move(name), std::move(payload)}; }

template <class T>
std::expected<T, std::string> required(const Call& c, std::string_view key) {
  return args::required<T>(c.name, c.payload, key);
}
template <class T>
std::expected<std::optional<T>, std::string> optional(const Call& c, std::string_view key) {
  return args::optional<T>(c.name, c.payload, key);
}
template <class T>
using Opt = std::expected<std::optional<T>, std::string>;

TEST(InvokeArgs, RequiredArgumentsAndTheirAnswers) {
  using nlohmann::json;
  struct Case {
    json payload;
    std::expected<std::string, std::string> expected;
  };
  std::vector<Case> cases{
      {json{{"text", "hello"}}, "hello"},
      {json::object(),
       std::unexpected(std::string("invalid args `text` for command `tts_speak`: command tts_speak "
                                   "missing required key text"))},
      {json{{"text", nullptr}},
       std::unexpected(std::string("invalid args `text` for command `tts_speak`: invalid "
                                   "type: null, expected a string"))},
      {json{{"text", 5}},
       std::unexpected(std::string("invalid args `text` for command `tts_speak`: invalid type: "
                                   "integer `5`, expected a string"))},
      {json::array({"hello"}),
       std::unexpected(std::string("invalid args `text` for command `tts_speak`: command "
                                   "tts_speak missing required key text"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    auto call = call_of("tts_speak", c.payload);
    EXPECT_EQ(required<std::string>(call, "text"), c.expected);
  }
}

TEST(InvokeArgs, ABytesPayloadHasNoKeys) {
  auto call = call_of("zelvi_update_chunk", std::vector<std::uint8_t>{1, 2});
  std::string expected =
      "invalid args `data` for command `zelvi_update_chunk`: command zelvi_update_chunk expected a value for key "
      "data but the IPC call used a bytes payload";
  EXPECT_EQ(required<std::string>(call, "data").error(), expected);
  EXPECT_EQ(optional<double>(call, "data").error(), expected);
}

TEST(InvokeArgs, OptionalArgumentsAbsentOrNullAreNotGiven) {
  using nlohmann::json;
  auto call = call_of("tts_speak", json{{"rate", nullptr}, {"lang", "fa"}});
  EXPECT_EQ(optional<double>(call, "rate"), Opt<double>(std::nullopt));
  EXPECT_EQ(optional<double>(call, "missing"), Opt<double>(std::nullopt));
  EXPECT_EQ(optional<std::string>(call, "lang"), Opt<std::string>("fa"));
  auto wrong = call_of("tts_speak", json{{"rate", "fast"}});
  EXPECT_EQ(optional<double>(wrong, "rate").error(),
            "invalid args `rate` for command `tts_speak`: invalid type: string \"fast\", expected a number");
}

TEST(InvokeArgs, NonNegativeIntegers) {
  using nlohmann::json;
  auto take = [](json v) {
    return optional<std::uint64_t>(call_of("zelvi_update_begin", json{{"total", v}}), "total");
  };
  EXPECT_EQ(take(0), Opt<std::uint64_t>(0u));
  EXPECT_EQ(take(200), Opt<std::uint64_t>(200u));
  EXPECT_EQ(take(-1).error(),
            "invalid args `total` for command `zelvi_update_begin`: invalid value: integer `-1`, "
            "expected a non-negative integer");
  EXPECT_EQ(take(1.5).error(),
            "invalid args `total` for command `zelvi_update_begin`: invalid type: floating point "
            "`1.5`, expected a non-negative integer");
}

}  // namespace
}  // namespace zv::fw
