#include "framework/text_marks.h"

#include <gtest/gtest.h>

#include "framework/bridge/global_api_script.h"
#include "framework/bridge/page_channel.h"
#include "framework/bridge/page_event_script.h"

namespace zv::fw {
namespace {

TEST(TextMarks, FillsEveryGivenMarkOnceAndLeavesTheRestAlone) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"var d = @D@;", "var d = \"x.example\";"},
      {"@D@@D@", "\"x.example\"\"x.example\""},
      {"@E@ @D@", "@E@ \"x.example\""},                  // a name not given stays
      {"a@b.c @media @ @@ @D", "a@b.c @media @ @@ @D"},  // at signs that are no marks
      {"@A@", "[@D@]"},                                  // a value is not searched for marks
      {"@@D@@", "@\"x.example\"@"},
      {"width: 50% @D_2@", "width: 50% 2"},
  };
  for (const auto& [text, filled] : cases) {
    EXPECT_EQ(fill_marks(text, {{"D", "\"x.example\""}, {"A", "[@D@]"}, {"D_2", "2"}}), filled) << text;
  }
}

// The framework's own scripts come out of their files whole, their marks filled.
TEST(TextMarks, TheFrameworkScriptsAreEmbeddedWhole) {
  EXPECT_TRUE(global_api_script().starts_with("(function () {\n  'use strict';"));
  EXPECT_TRUE(global_api_script().ends_with("})();\n"));
  const std::string internals = channel::internals_script("k\"1", {"a", "b|c"});
  EXPECT_NE(internals.find("var NAME = \"__ZV_FW_INTERNALS__\";"), std::string::npos);
  EXPECT_NE(internals.find(R"(var KEY = "k\"1";)"), std::string::npos);
  EXPECT_NE(internals.find(R"(var handler = messageHandlers && messageHandlers["zvfw"];)"),
            std::string::npos);
  EXPECT_NE(internals.find(R"(var numbered = messageHandlers["zvfw_k\"1"];)"), std::string::npos);
  EXPECT_NE(internals.find(R"(["a","b|c"].forEach()"), std::string::npos);
  for (const std::string& script : {std::string(global_api_script()), internals}) {
    EXPECT_EQ(script.find("@NAME@"), std::string::npos);
    EXPECT_EQ(script.find("@KEY@"), std::string::npos);
    EXPECT_EQ(script.find("@HANDLER@"), std::string::npos);
    EXPECT_EQ(script.find("@NUMBERED_HANDLER@"), std::string::npos);
    EXPECT_EQ(script.find("@NUMBERED@"), std::string::npos);
  }
  // An event's payload is written in whole, never searched for marks.
  EXPECT_EQ(page_event_script("zelvi://e", nlohmann::json{{"a", "@PAYLOAD@ \u00e9"}}),
            R"((function(){var i=window["__ZV_FW_INTERNALS__"];if(i&&i.dispatchEvent))"
            R"(i.dispatchEvent("zelvi://e",{"a":"@PAYLOAD@ \u00e9"});})();)");
}

}  // namespace
}  // namespace zv::fw
