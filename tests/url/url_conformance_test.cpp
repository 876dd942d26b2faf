// Runs every case of the web-platform-tests URL parsing vectors against the parser.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "framework/url/url.h"
#include "tests/support/conformance_data.h"

namespace {

using zv::url::Url;

// Cases that cannot agree, each with its reason. Keep this empty unless a case truly cannot pass.
const std::set<std::string> kKnownLeft = {
    // The vectors predate the standard's rule that the space right before an opaque path's query or
    // fragment is written "%20" (so that the URL reads back the same once they are gone); these two still
    // want the spaces dropped.
    "non-special:opaque  ?hi @ null",
    "non-special:opaque  #hi @ null",
};

struct Outcome {
  bool pass = true;
  std::string detail;
};

Outcome run_case(const nlohmann::json& test) {
  const std::string input = test.at("input").get<std::string>();
  std::optional<Url> base;
  bool base_failed = false;
  if (test.contains("base") && !test.at("base").is_null()) {
    base = zv::url::parse(test.at("base").get<std::string>());
    base_failed = !base;
  }
  const std::optional<Url> url = base_failed ? std::nullopt : zv::url::parse(input, base ? &*base : nullptr);
  const bool expect_failure = test.value("failure", false);
  if (expect_failure) {
    if (url) return {false, "expected failure, got " + url->href()};
    return {};
  }
  if (!url) return {false, base_failed ? "base failed to parse" : "unexpected failure"};

  Outcome outcome;
  const auto check = [&](const char* key, const std::string& actual) {
    if (!test.contains(key)) return;
    const std::string expected = test.at(key).get<std::string>();
    if (expected != actual) {
      outcome.pass = false;
      outcome.detail += std::string(key) + ": expected \"" + expected + "\", got \"" + actual + "\"; ";
    }
  };
  check("href", url->href());
  check("protocol", url->protocol());
  check("username", url->username);
  check("password", url->password);
  check("host", url->host_with_port());
  check("hostname", url->hostname());
  check("port", url->port_text());
  check("pathname", url->pathname());
  check("search", url->search());
  check("hash", url->hash());
  check("origin", url->origin());
  return outcome;
}

TEST(UrlConformance, EveryCaseOfUrlTestData) {
  const std::string path = ::zv::test::conformance_file("urltestdata.json");
  ZV_SKIP_WITHOUT_CONFORMANCE_FILE(path);
  std::ifstream file(path);
  ASSERT_TRUE(file) << "cannot open " << path;
  const nlohmann::json cases = nlohmann::json::parse(file);

  int total = 0, passed = 0, known_left = 0;
  for (const auto& test : cases) {
    if (!test.is_object()) continue;  // the file's comments are strings between the cases
    ++total;
    const std::string key =
        test.at("input").get<std::string>() + " @ " +
        (test.contains("base") && !test.at("base").is_null() ? test.at("base").get<std::string>()
                                                             : std::string("null"));
    const Outcome outcome = run_case(test);
    if (outcome.pass) {
      ++passed;
    } else if (kKnownLeft.contains(key)) {
      ++known_left;
    } else {
      ADD_FAILURE() << "case " << key << ": " << outcome.detail;
    }
  }
  std::cout << "urltestdata: " << passed << "/" << total << " cases pass";
  if (known_left > 0) std::cout << " (" << known_left << " known left)";
  std::cout << std::endl;
  EXPECT_EQ(passed + known_left, total);
}

}  // namespace
