// The page channel's JSON reader: objects of plain strings take a short way, and every text reads as
// the library's own reader reads it (or is refused as it refuses it).
#include "framework/bridge/bounded_json.h"

#include <gtest/gtest.h>

namespace zv::fw {
namespace {

TEST(BoundedJson, ReadsEveryTextAsTheLibraryDoes) {
  const std::string texts[] = {
      R"({"data":"QUJD"})",
      R"({"a":"1","b":"2 3","c":""})",
      R"({"a":"1","a":"2"})",       // the last value of a repeated member
      R"({"a":"x\"y","b":"\\"})",   // escapes
      R"({"a":"\u00e9","b":"é"})",  // not ASCII
      R"({"a":"1","b":2,"c":true,"d":null})",
      R"({"a":{"b":"c"}})",
      R"({})",
      R"({ "a" : "b" })",
      R"(["a","b"])",
      R"("a")",
      R"({"a":"b"}})",
      R"({"a":"b",})",
      R"({"a":"b"} )",
      R"({"a":"b)",
      R"({"a":"tab	inside"})",  // a raw control character is no JSON
      R"({"a"})",
      R"({"a":})",
      "{\"a\":\"\x7f\"}",
  };
  for (const auto& text : texts) {
    const auto library = nlohmann::json::parse(text, nullptr, false);
    const auto read = read_bounded_json(text);
    if (library.is_discarded()) {
      EXPECT_FALSE(read) << text;
    } else {
      ASSERT_TRUE(read) << text;
      EXPECT_EQ(*read, library) << text;
    }
  }
}

TEST(BoundedJson, ALargePlainStringArrivesWhole) {
  const std::string data(8u << 20, 'A');
  const auto read = read_bounded_json(R"({"data":")" + data + R"("})");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["data"].get_ref<const std::string&>(), data);
}

}  // namespace
}  // namespace zv::fw
