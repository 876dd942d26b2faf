// The web-platform-tests URL Pattern vectors (urlpatterntestdata.json), run the way their JavaScript
// harness runs them: construct, compare the component pattern strings, then test() and exec() each input.
//
// Required: every case whose pattern is a constructor string (optionally with a base URL and options).
// Also run and counted separately: the cases whose pattern is a dictionary, which exercise the same
// compiler through the dictionary form.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/url/url.h"
#include "framework/url/url_pattern.h"
#include "tests/support/conformance_data.h"

namespace {

using nlohmann::json;
using zv::url::UrlPattern;
using zv::url::UrlPatternComponentResult;
using zv::url::UrlPatternInit;
using zv::url::UrlPatternResult;

// Constructor-string cases that are known to fail, by the JSON text of their pattern arguments, with the
// reason.
const std::map<std::string, std::string> known_left_constructor_string_cases = {
    // The vectors predate web-platform-tests PR 51316 (2025), which made this pattern valid: its hostname
    // text "example.com/foo" canonicalizes to "example.com", as the URL parser's hostname state stops at
    // '/', giving the hostname pattern "{sub.}?example.com". This implementation follows the standard.
    {R"k(["https://{sub.}?example{.com/}foo"])k", "stale vector: valid since WPT PR 51316"},
};

// Dictionary-pattern cases that are known to fail, by the JSON text of their pattern arguments and inputs,
// with the reason.
const std::map<std::string, std::string> known_left_dictionary_cases = {
    // Entries without inputs whose expectations no implementation meets: the JavaScript harness echoes
    // the raw hostname as the expected pattern ("bad#hostname") and wants the port "" although the
    // dictionary leaves the port out (so it is "*"); the hostname state stops at '#' and '/' and the URL
    // parser drops tabs and newlines, giving "bad" and "badhostname".
    {R"k([{"hostname":"bad#hostname"}] null)k", "vector expects the raw text and port \"\""},
    {R"k([{"hostname":"bad/hostname"}] null)k", "vector expects the raw text and port \"\""},
    {R"k([{"hostname":"bad\nhostname"}] null)k", "vector expects the raw text and port \"\""},
    {R"k([{"hostname":"bad\rhostname"}] null)k", "vector expects port \"\" for a port left out"},
    {R"k([{"hostname":"bad\thostname"}] null)k", "vector expects the raw text and port \"\""},
    // Hostname pieces are parsed as the host of a special URL (so "café.com" becomes "xn--caf-dma.com",
    // as the vectors want): there '%' is a forbidden domain code point and '\' ends the host like '/'.
    // These two vectors want the opaque-host behaviour instead (keep '%', refuse '\').
    {R"k([{"hostname":"bad%hostname"}] null)k", "special-host parsing refuses '%'"},
    {R"k([{"hostname":"bad\\\\hostname"}] null)k", "special-host parsing ends the host at '\\'"},
    // Class set operations of the 'v' flag, which PCRE2 (10.42) does not have.
    {R"k([{"pathname":"/([[a-z]--a])"}] [{"pathname":"/z"}])k", "needs the 'v' flag: class subtraction"},
    {R"k([{"pathname":"/([\\d&&[0-1]])"}] [{"pathname":"/0"}])k", "needs the 'v' flag: class intersection"},
};

constexpr std::array<const char*, 8> components = {"protocol", "username", "password", "hostname",
                                                   "port",     "pathname", "search",   "hash"};

// JSON text for messages and keys; the vectors hold a few strings that are not valid UTF-8.
std::string text_of(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

const std::string kVectors = ::zv::test::conformance_file("urlpatterntestdata.json");

json load_vectors() {
  std::ifstream in(kVectors);
  if (!in) return json();
  return json::parse(in, nullptr, false);
}

std::optional<std::string> member(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name) || !object[name].is_string()) return std::nullopt;
  return object[name].get<std::string>();
}

UrlPatternInit init_of(const json& object) {
  UrlPatternInit init;
  init.protocol = member(object, "protocol");
  init.username = member(object, "username");
  init.password = member(object, "password");
  init.hostname = member(object, "hostname");
  init.port = member(object, "port");
  init.pathname = member(object, "pathname");
  init.search = member(object, "search");
  init.hash = member(object, "hash");
  init.base_url = member(object, "baseURL");
  return init;
}

// A JavaScript argument as the string it converts to.
std::string js_string(const json& value) {
  return value.is_string() ? value.get<std::string>() : "[object Object]";
}

const std::string& pattern_component(const UrlPattern& pattern, std::string_view name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

const UrlPatternComponentResult& result_component(const UrlPatternResult& result, std::string_view name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// A URL's component as its JavaScript getter gives it, without the getter's separators.
std::string url_component(const zv::url::Url& url, std::string_view name) {
  if (name == "protocol") return url.scheme;
  if (name == "hostname") return url.hostname();
  if (name == "port") return url.port_text();
  if (name == "pathname") return url.pathname();
  if (name == "search") return url.query.value_or("");
  if (name == "hash") return url.fragment.value_or("");
  return "";
}

bool contains(const json& list, std::string_view value) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const json& item) { return item == value; });
}

class CaseRunner {
 public:
  explicit CaseRunner(const json& entry) : entry_(entry) {}

  // Empty when the case passes, else what went wrong.
  std::string run() {
    const json& args = entry_["pattern"];
    std::optional<UrlPattern> pattern;
    std::string construction_error;
    if (!construct(args, pattern, construction_error)) return failures_.str();

    const json& expected_obj = entry_.value("expected_obj", json());
    if (expected_obj == "error") {
      if (pattern) fail() << "construction succeeded, expected an error";
      return failures_.str();
    }
    if (!pattern) {
      fail() << "construction failed: " << construction_error;
      return failures_.str();
    }
    check_components(*pattern, args, expected_obj);
    if (entry_.contains("inputs")) check_match(*pattern);
    return failures_.str();
  }

 private:
  std::ostringstream& fail() {
    failures_ << "\n    ";
    return failures_;
  }

  // Builds the pattern from the arguments as the JavaScript constructor overloads would take them.
  bool construct(const json& args, std::optional<UrlPattern>& pattern, std::string& error) {
    zv::url::UrlPatternOptions options;
    std::optional<std::string> base;
    bool base_given = false;
    auto read_options = [&](const json& value) {
      if (!value.is_object()) return false;  // not a dictionary: a TypeError
      options.ignore_case = value.value("ignoreCase", false);
      return true;
    };
    if (args.size() == 3) {
      base = js_string(args[1]);
      base_given = true;
      if (!read_options(args[2])) return true;
    } else if (args.size() == 2) {
      if (args[1].is_string()) {
        base = args[1].get<std::string>();
        base_given = true;
      } else if (!read_options(args[1])) {
        return true;
      }
    }

    std::expected<UrlPattern, std::string> built = std::unexpected(std::string("no pattern"));
    if (args.empty() || args[0].is_object()) {
      if (base_given) {  // a dictionary with a base URL argument is a TypeError
        error = "dictionary with a base URL argument";
        return true;
      }
      built = UrlPattern::compile(args.empty() ? UrlPatternInit{} : init_of(args[0]), options);
    } else {
      built = UrlPattern::from_constructor_string(args[0].get<std::string>(), base, options);
    }
    if (built) pattern = std::move(*built);
    else error = built.error();
    return true;
  }

  void check_components(const UrlPattern& pattern, const json& args, const json& expected_obj) {
    std::optional<zv::url::Url> base_url;
    if (!args.empty() && args[0].is_object() && args[0].contains("baseURL")) {
      base_url = zv::url::parse(args[0]["baseURL"].get<std::string>());
    } else if (args.size() > 1 && args[1].is_string()) {
      base_url = zv::url::parse(args[1].get<std::string>());
    }
    static const std::map<std::string, std::vector<std::string>> earlier_components = {
        {"protocol", {}},
        {"hostname", {"protocol"}},
        {"port", {"protocol", "hostname"}},
        {"username", {}},
        {"password", {}},
        {"pathname", {"protocol", "hostname", "port"}},
        {"search", {"protocol", "hostname", "port", "pathname"}},
        {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
    };
    const json& empty_components = entry_.value("exactly_empty_components", json::array());
    for (const char* component : components) {
      std::string expected;
      if (expected_obj.is_object() && expected_obj.contains(component) &&
          expected_obj[component].is_string()) {
        expected = expected_obj[component].get<std::string>();
      } else if (contains(empty_components, component)) {
        expected = "";
      } else if (!args.empty() && args[0].is_object() && member(args[0], component).value_or("") != "") {
        expected = *member(args[0], component);
      } else if (!args.empty() && args[0].is_object() &&
                 std::any_of(earlier_components.at(component).begin(), earlier_components.at(component).end(),
                             [&](const std::string& c) { return args[0].contains(c); })) {
        expected = "*";
      } else if (base_url && std::string_view(component) != "username" &&
                 std::string_view(component) != "password") {
        expected = url_component(*base_url, component);
      } else {
        expected = "*";
      }
      const std::string& actual = pattern_component(pattern, component);
      if (actual != expected)
        fail() << component << " pattern: \"" << actual << "\", expected \"" << expected << "\"";
    }
  }

  void check_match(const UrlPattern& pattern) {
    const json& inputs = entry_["inputs"];
    const json& expected = entry_.value("expected_match", json());

    if (!inputs.empty() && inputs[0].is_object() && inputs.size() > 1) {
      // A dictionary input with a base URL argument is a TypeError.
      if (expected != "error") fail() << "dictionary input with base URL: expected a TypeError";
      return;
    }
    if (expected == "error") {
      fail() << "expected test() to throw";
      return;
    }

    bool tested;
    std::optional<UrlPatternResult> result;
    if (inputs.empty() || inputs[0].is_object()) {  // no argument at all is an empty dictionary
      UrlPatternInit input = inputs.empty() ? UrlPatternInit{} : init_of(inputs[0]);
      tested = pattern.test(input);
      result = pattern.exec(input);
    } else {
      std::string input = inputs[0].get<std::string>();
      std::optional<std::string> base;
      if (inputs.size() > 1) base = inputs[1].get<std::string>();
      tested = pattern.test(input, base);
      result = pattern.exec(input, base);
      // The same URL, parsed first, goes through the allocation-free path.
      std::optional<zv::url::Url> base_url = base ? zv::url::parse(*base) : std::nullopt;
      if (!base || base_url) {
        if (auto url = zv::url::parse(input, base_url ? &*base_url : nullptr)) {
          if (pattern.test(*url) != tested) fail() << "test(Url) disagrees with test(string)";
        }
      }
    }

    const bool should_match = expected.is_object();
    if (tested != should_match) fail() << "test() gave " << tested << ", expected " << should_match;
    if (result.has_value() != should_match) {
      fail() << "exec() " << (result ? "matched" : "did not match");
      return;
    }
    if (!result) return;

    const json& empty_components = entry_.value("exactly_empty_components", json::array());
    for (const char* component : components) {
      json expected_component = expected.value(component, json());
      if (expected_component.is_null()) {
        expected_component = {{"input", ""}, {"groups", json::object()}};
        if (!contains(empty_components, component)) expected_component["groups"]["0"] = "";
      }
      const UrlPatternComponentResult& actual = result_component(*result, component);
      if (actual.input != expected_component["input"].get<std::string>()) {
        fail() << component << " input: \"" << actual.input << "\", expected " << expected_component["input"];
      }
      json actual_groups = json::object();
      for (const auto& [name, value] : actual.groups) actual_groups[name] = value ? json(*value) : json();
      if (actual_groups != expected_component["groups"]) {
        fail() << component << " groups: " << text_of(actual_groups) << ", expected "
               << text_of(expected_component["groups"]);
      }
    }
  }

  const json& entry_;
  std::ostringstream failures_;
};

struct Tally {
  int passed = 0;
  int total = 0;
  std::vector<std::string> unexpected_failures;
  std::vector<std::string> stale_known_left;
};

void run_case(const json& entry, const std::string& key, const std::map<std::string, std::string>& known_left,
              Tally& tally) {
  ++tally.total;
  const std::string failure = CaseRunner(entry).run();
  const bool listed = known_left.contains(key);
  if (failure.empty()) {
    ++tally.passed;
    if (listed) tally.stale_known_left.push_back(key);
  } else if (!listed) {
    tally.unexpected_failures.push_back(key + failure);
  }
}

void report(const Tally& tally) {
  for (const std::string& failure : tally.unexpected_failures) ADD_FAILURE() << failure;
  for (const std::string& key : tally.stale_known_left) {
    ADD_FAILURE() << "passes but is listed as known to fail; take it off the list: " << key;
  }
}

TEST(UrlPatternConformance, ConstructorStringCases) {
  ZV_SKIP_WITHOUT_CONFORMANCE_FILE(kVectors);
  const json vectors = load_vectors();
  ASSERT_TRUE(vectors.is_array()) << "cannot read " << kVectors;

  Tally all;
  Tally with_dictionary_inputs;
  for (const json& entry : vectors) {
    if (!entry.is_object() || !entry["pattern"].is_array() || entry["pattern"].empty() ||
        !entry["pattern"][0].is_string()) {
      continue;
    }
    const std::string key = text_of(entry["pattern"]);
    const bool dictionary_inputs =
        entry.contains("inputs") && !entry["inputs"].empty() && entry["inputs"][0].is_object();
    run_case(entry, key, known_left_constructor_string_cases,
             dictionary_inputs ? with_dictionary_inputs : all);
  }
  std::printf("urlpatterntestdata constructor-string cases: %d/%d pass\n",
              all.passed + with_dictionary_inputs.passed, all.total + with_dictionary_inputs.total);
  std::printf("  of which with dictionary inputs: %d/%d pass\n", with_dictionary_inputs.passed,
              with_dictionary_inputs.total);
  EXPECT_GT(all.total, 0);
  report(all);
  report(with_dictionary_inputs);
}

TEST(UrlPatternConformance, DictionaryPatternCases) {
  ZV_SKIP_WITHOUT_CONFORMANCE_FILE(kVectors);
  const json vectors = load_vectors();
  ASSERT_TRUE(vectors.is_array()) << "cannot read " << kVectors;

  Tally tally;
  for (const json& entry : vectors) {
    if (!entry.is_object() || !entry["pattern"].is_array()) continue;
    if (!entry["pattern"].empty() && entry["pattern"][0].is_string()) continue;
    run_case(entry, text_of(entry["pattern"]) + " " + text_of(entry.value("inputs", json())),
             known_left_dictionary_cases, tally);
  }
  std::printf("urlpatterntestdata dictionary-pattern cases: %d/%d pass\n", tally.passed, tally.total);
  EXPECT_GT(tally.total, 0);
  report(tally);
}

}  // namespace
