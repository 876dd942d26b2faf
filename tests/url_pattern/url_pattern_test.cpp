// URL patterns as the command access table uses them, and the direct matcher against the regular
// expression the standard defines matching by.
#include <pthread.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/acl/remote_pattern.h"
#include "framework/url/url.h"
#include "framework/url/url_pattern.h"
#include "framework/url/url_pattern_canonicalize.h"
#include "framework/url/url_pattern_component.h"
#include "framework/url/url_pattern_parts.h"

namespace {

using zv::url::UrlPattern;
using zv::url::UrlPatternInit;
// The command access table's form of a remote origin.
using zv::fw::acl::compile_remote_pattern;

// Both ways of testing a URL: the text, and the parsed record (the table's path, which must agree).
bool accepts(const UrlPattern& pattern, std::string_view address) {
  const bool by_text = pattern.test(address);
  auto url = zv::url::parse(address);
  const bool by_record = url && pattern.test(*url);
  EXPECT_EQ(by_text, by_record) << address;
  return by_text;
}

TEST(UrlPatternAccessTable, AppHostAcceptsEveryHttpsPageOnThatHostOnly) {
  for (std::string_view source : {"https://app.zelvi.example", "https://app.zelvi.example/"}) {
    SCOPED_TRACE(source);
    auto pattern = compile_remote_pattern(source);
    ASSERT_TRUE(pattern) << pattern.error();
    EXPECT_EQ(pattern->protocol(), "https");
    EXPECT_EQ(pattern->hostname(), "app.zelvi.example");
    EXPECT_EQ(pattern->port(), "");
    EXPECT_EQ(pattern->pathname(), "*");
    EXPECT_EQ(pattern->search(), "*");
    EXPECT_EQ(pattern->hash(), "*");

    for (std::string_view address :
         {"https://app.zelvi.example", "https://app.zelvi.example/",
          "https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8",
          "https://app.zelvi.example/a/b/c/?x=1#frag", "https://app.zelvi.example/#",
          "https://app.zelvi.example:443/path", "https://APP.Zelvi.Example/Path",
          "https://user:secret@app.zelvi.example/"}) {
      EXPECT_TRUE(accepts(*pattern, address)) << address;
    }
    for (std::string_view address :
         {"http://app.zelvi.example/", "wss://app.zelvi.example/", "https://zelvi.example/",
          "https://other.example/", "https://deeper.app.zelvi.example/",
          "https://app.zelvi.example.evil.example/", "https://app.zelvi.example:8443/",
          "https://xapp.zelvi.example/", "file:///app.zelvi.example/", "not a url"}) {
      EXPECT_FALSE(accepts(*pattern, address)) << address;
    }
  }
}

TEST(UrlPatternAccessTable, SubdomainWildcardAcceptsDeeperSubdomainsButNotTheDomainItself) {
  auto pattern = compile_remote_pattern("https://*.zelvi.example");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->hostname(), "*.zelvi.example");

  // ".zelvi.example" is a host the URL parser accepts, and it does end with ".zelvi.example".
  for (std::string_view address : {"https://app.zelvi.example/", "https://a.b.c.zelvi.example/x/y?z=1#w",
                                   "https://other-product.zelvi.example/deep/path",
                                   "https://-.zelvi.example/", "https://.zelvi.example/"}) {
    EXPECT_TRUE(accepts(*pattern, address)) << address;
  }
  for (std::string_view address :
       {"https://zelvi.example/", "https://zelvi.example", "https://evilzelvi.example/",
        "https://app.zelvi.example.evil.example/", "https://zelvi.example.app.zelvi.exampl/",
        "http://app.zelvi.example/", "https://app.zelvi.example:8443/"}) {
    EXPECT_FALSE(accepts(*pattern, address)) << address;
  }
}

TEST(UrlPatternAccessTable, WithoutTheAdjustmentAnExplicitRootPathIsExact) {
  // The standard alone keeps "/" as the path; the table's adjustment is what widens it.
  auto pattern = UrlPattern::from_constructor_string("https://app.zelvi.example/");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->pathname(), "/");
  EXPECT_TRUE(pattern->test("https://app.zelvi.example/?q#h"));
  EXPECT_FALSE(pattern->test("https://app.zelvi.example/app"));
}

TEST(UrlPatternAccessTable, ConstructorStringDictionaryForm) {
  auto init = zv::url::parse_constructor_string("https://*.zelvi.example");
  ASSERT_TRUE(init);
  UrlPatternInit expected;
  expected.protocol = "https";
  expected.hostname = "*.zelvi.example";
  expected.port = "";
  EXPECT_EQ(*init, expected);

  EXPECT_FALSE(zv::url::parse_constructor_string("/relative/only"));
  auto relative = zv::url::parse_constructor_string("/app/*", "https://app.zelvi.example/x");
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->pathname, "/app/*");
  EXPECT_EQ(relative->base_url, "https://app.zelvi.example/x");
}

TEST(UrlPattern, MalformedPatternsAreErrorsNotCrashes) {
  for (std::string_view source : {"https://example.com/(",
                                  "https://example.com/{",
                                  "https://example.com/{a",
                                  "https://example.com/a}",
                                  "https://example.com/:",
                                  "https://example.com/\\",
                                  "https://example.com/(?:a)",
                                  "https://example.com/((a))",
                                  "https://example.com/()",
                                  "https://example.com/:a/:a",
                                  "https://example.com/(a[)",
                                  "https://exa mple.com/",
                                  "https://example.com:99999/",
                                  "https://example.com:%/",
                                  "https://example.com/(caf\xC3\xA9)",
                                  "https://example.com/\xFF\xFE(",
                                  "",
                                  "?",
                                  "#",
                                  "/:a(b"}) {
    auto pattern = UrlPattern::from_constructor_string(source);
    EXPECT_FALSE(pattern) << source;
  }
}

TEST(UrlPattern, VeryManyRepetitionsAreRefusedNotAStackOverflow) {
  auto pattern = UrlPattern::from_constructor_string("https://example.com/x{/:segment}*");
  ASSERT_TRUE(pattern) << pattern.error();
  std::string few = "https://example.com/x";
  for (int k = 0; k < 100; ++k) few += "/a";
  EXPECT_TRUE(pattern->test(few));
  std::string many = "https://example.com/x";
  for (int k = 0; k < 200000; ++k) many += "/a";
  EXPECT_FALSE(pattern->test(many));
  EXPECT_FALSE(pattern->exec(many));

  auto custom = UrlPattern::from_constructor_string("https://example.com/:id(\\d+):rest(.*)");
  ASSERT_TRUE(custom) << custom.error();
  EXPECT_TRUE(custom->test("https://example.com/1" + std::string(100, 'a')));
  EXPECT_FALSE(custom->test("https://example.com/1" + std::string(200000, 'a')));
}

// Adjacent wildcards backtrack exponentially on a path they do not match, in any backtracking
// engine; the matcher gives up on such an input (no match) instead of running for hours.
TEST(UrlPattern, ExponentialBacktrackingGivesUpWithNoMatch) {
  for (std::string_view source :
       {"https://example.com/*(.*)*z", "https://example.com/**z", "https://example.com/*{*}*z"}) {
    auto pattern = UrlPattern::from_constructor_string(source);
    ASSERT_TRUE(pattern) << source << ": " << pattern.error();
    EXPECT_TRUE(pattern->test("https://example.com/ab/cz")) << source;
    std::string long_path = "https://example.com/";
    for (int k = 0; k < 60; ++k) long_path += "ab";
    EXPECT_FALSE(pattern->test(long_path)) << source;
    EXPECT_TRUE(pattern->test(long_path + "z")) << source;
  }
}

// A custom regexp group is matched by an engine with the same kind of step budget: wildcards beside it
// backtrack exponentially on a short text that does not match, when compiling too (a protocol pattern is
// tried against the special schemes). Each case ends, with no match where the budget runs out.
TEST(UrlPattern, CustomRegexpGroupsGiveUpLikeTheDirectMatcher) {
  struct Case {
    UrlPatternInit init;
    const char* input;
    bool matches;
  };
  const std::string stars(40, '*');
  const std::vector<Case> cases{
      {{.protocol = "https", .hostname = "example.com", .pathname = "/****(x)"},
       "https://example.com/aaaaaaaaaaaaaaaaa",
       false},
      {{.protocol = "https", .hostname = "example.com", .pathname = "/****(x)"},
       "https://example.com/aaaax",
       true},
      {{.protocol = stars + "([0-9]+)"}, "https://example.com/", false},
      // JavaScript's escapes and lookbehind.
      {{.pathname = "/(\\u{61}+)"}, "https://example.com/aaa", true},
      {{.pathname = "/(\\u0062\\x63)"}, "https://example.com/bc", true},
      {{.pathname = "/:x((?<=/)a.)"}, "https://example.com/ab", true},
      {{.pathname = "/:x((?<=b)a.)"}, "https://example.com/ab", false},
  };
  for (const auto& c : cases) {
    auto pattern = UrlPattern::compile(c.init);
    ASSERT_TRUE(pattern) << c.input << ": " << pattern.error();
    EXPECT_EQ(pattern->test(c.input), c.matches) << c.input;
    EXPECT_EQ(pattern->exec(c.input).has_value(), c.matches) << c.input;
  }
}

// The repetition cap must fit the stack of the thread that matches, whatever the build's frame size.
TEST(UrlPattern, RepetitionsStopBeforeASmallThreadStackEnds) {
  auto pattern = UrlPattern::from_constructor_string("https://example.com/x{/:segment}*");
  ASSERT_TRUE(pattern) << pattern.error();
  std::string many = "https://example.com/x";
  for (int k = 0; k < 9000; ++k) many += "/a";
  struct Run {
    const UrlPattern* pattern;
    const std::string* address;
    bool tested = true;
    bool executed = true;
  } run{&*pattern, &many};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  auto* r = static_cast<Run*>(arg);
                  r->tested = r->pattern->test(*r->address);
                  r->executed = r->pattern->exec(*r->address).has_value();
                  return nullptr;
                },
                &run),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_FALSE(run.tested);
  EXPECT_FALSE(run.executed);
}

TEST(UrlPattern, CustomRegexpGroupsUseTheRegexEngine) {
  auto pattern = UrlPattern::from_constructor_string("https://example.com/items/:id(\\d+)");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_TRUE(pattern->has_regexp_groups());
  EXPECT_TRUE(pattern->test("https://example.com/items/42"));
  EXPECT_FALSE(pattern->test("https://example.com/items/x42"));
  auto result = pattern->exec("https://example.com/items/42?q");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pathname.groups.size(), 1u);
  EXPECT_EQ(result->pathname.groups[0].first, "id");
  EXPECT_EQ(result->pathname.groups[0].second, "42");

  auto plain = UrlPattern::from_constructor_string("https://example.com/items/:id");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->has_regexp_groups());
}

TEST(UrlPattern, IgnoreCaseAppliesToPathSearchAndHash) {
  auto pattern = UrlPattern::from_constructor_string("https://example.com/Foo/:x/bar?Baz#Qux", {},
                                                     {.ignore_case = true});
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_TRUE(pattern->test("https://EXAMPLE.com/fOO/y/BAR?bAZ#qUX"));
  EXPECT_FALSE(pattern->test("https://example.com/foo/y/baz?baz#qux"));
  auto exact = UrlPattern::from_constructor_string("https://example.com/Foo");
  ASSERT_TRUE(exact);
  EXPECT_FALSE(exact->test("https://example.com/foo"));
}

// The direct matcher must accept exactly what the standard's regular expression accepts and capture
// the same groups. std::regex runs that expression here; for these constructs (classes, lazy and
// greedy quantifiers, optional and repeated non-capturing groups) its ECMAScript grammar behaves as
// JavaScript's does.
struct DifferentialCase {
  const char* pattern;
  std::vector<const char*> inputs;
};

void expect_same_as_regexp(const zv::url::pattern::Options& options,
                           const zv::url::pattern::EncodingCallback& encode,
                           const std::vector<DifferentialCase>& cases) {
  using namespace zv::url::pattern;
  for (const DifferentialCase& c : cases) {
    auto component = Component::compile(c.pattern, encode, options);
    ASSERT_TRUE(component) << c.pattern << ": " << component.error();
    ASSERT_FALSE(component->has_regexp_groups()) << c.pattern;
    auto [expression, names] = generate_regexp_and_names(component->parts(), options);
    std::regex regex(expression, options.ignore_case ? std::regex::ECMAScript | std::regex::icase
                                                     : std::regex::ECMAScript);
    for (const char* input : c.inputs) {
      SCOPED_TRACE(std::string(c.pattern) + " on \"" + input + "\" via " + expression);
      std::cmatch match;
      const bool expected = std::regex_match(input, match, regex);
      EXPECT_EQ(component->test(input), expected);
      auto groups = component->exec(input);
      ASSERT_EQ(groups.has_value(), expected);
      if (!expected) continue;
      ASSERT_EQ(groups->size(), match.size() - 1);
      for (std::size_t k = 0; k < groups->size(); ++k) {
        EXPECT_EQ((*groups)[k].has_value(), match[k + 1].matched) << "group " << names[k];
        if ((*groups)[k] && match[k + 1].matched) {
          EXPECT_EQ(*(*groups)[k], match[k + 1].str()) << "group " << names[k];
        }
      }
    }
  }
}

TEST(UrlPatternDirectMatcher, PathnamesMatchLikeTheRegexp) {
  const std::vector<DifferentialCase> cases = {
      {"/foo/:bar", {"/foo/baz", "/foo/", "/foo/baz/", "/foo/baz/qux", "/foo"}},
      {"/:a/:b", {"/x/y", "/x/y/z", "//y", "/x/"}},
      {"/:a:b", {"/xy", "/xyz", "/x", "/x/y"}},
      {"/:a?", {"", "/", "/x", "/x/y"}},
      {"/:a*", {"", "/", "/x", "/x/y", "/x/y/", "/x//y"}},
      {"/:a+", {"", "/", "/x", "/x/y/z", "/x/y/"}},
      {"/foo/*", {"/foo/", "/foo/bar/baz", "/foo", "/foobar"}},
      {"/*/*", {"/a/b", "/a/b/c", "/a", "//"}},
      {"*", {"", "/", "/anything/at/all?x"}},
      {"/*?", {"", "/", "/x"}},
      {"/*+", {"/", "/x/y", ""}},
      {"/**", {"/", "/abc", ""}},
      {"{/:a}?/b", {"/b", "/x/b", "/x/y/b"}},
      {"{/:a}*/b", {"/b", "/x/b", "/x/y/b"}},
      {"{/:a}+/b", {"/b", "/x/b", "/x/y/b"}},
      {"{-:a-}*", {"", "-x-", "-x--y-", "-x-y-", "-x-"}},
      {"{pre:a.suf}+", {"prex.suf", "prex.sufprey.suf", "prex.suf.prey.suf", ""}},
      {"{x*y}?", {"", "xy", "xabcy", "xab/cy", "x"}},
      {"{ab}?c", {"c", "abc", "ababc"}},
      {"{ab}*c", {"c", "abc", "ababc", "abac"}},
      {"{ab}+c", {"c", "abc", "ababc"}},
      {"/:name.html", {"/foo.html", "/foo.bar.html", "/.html", "/foo/x.html"}},
      {"/:a-:b", {"/x-y", "/x-y-z", "/-y", "/x-"}},
      {"/*.:ext", {"/a.b", "/a.b.c", "/.b", "/a/b.c"}},
      {"/(.*)", {"/", "/x/y"}},
      {"/([^\\/]+?)", {"/x", "/x/y"}},
      {"/foo/:bar*/baz", {"/foo/baz", "/foo/x/baz", "/foo/x/y/baz", "/foo//baz"}},
      {"/caf%C3%A9/:x", {"/caf%C3%A9/y", "/caf%c3%a9/y"}},
  };
  expect_same_as_regexp(zv::url::pattern::kPathnameOptions, zv::url::pattern::canonicalize_pathname, cases);

  zv::url::pattern::Options ignore_case = zv::url::pattern::kPathnameOptions;
  ignore_case.ignore_case = true;
  expect_same_as_regexp(ignore_case, zv::url::pattern::canonicalize_pathname,
                        {{"/Foo/:bar", {"/fOO/Baz", "/FOO/x/y"}}, {"{/AB}*", {"/ab/Ab/aB", "/abc"}}});
}

TEST(UrlPatternDirectMatcher, HostnamesAndUndelimitedComponentsMatchLikeTheRegexp) {
  expect_same_as_regexp(
      zv::url::pattern::kHostnameOptions, zv::url::pattern::canonicalize_hostname,
      {
          {"*.zelvi.example",
           {"app.zelvi.example", "zelvi.example", ".zelvi.example", "a.b.zelvi.example", "evilzelvi.example",
            "a\nb.zelvi.example", "a\r.zelvi.example", "APP.zelvi.example"}},
          {"app.zelvi.example", {"app.zelvi.example", "app.zelvi.example.", "pp.zelvi.example"}},
          {"{*.}?zelvi.example", {"zelvi.example", "app.zelvi.example", "a.b.zelvi.example"}},
          {":sub.example.com", {"a.example.com", "a.b.example.com", ".example.com"}},
          {"{:sub.}*example.com", {"example.com", "a.example.com", "a.b.example.com"}},
          {":a.:b", {"x.y", "x.y.z", "x"}},
      });
  expect_same_as_regexp(zv::url::pattern::kDefaultOptions, zv::url::pattern::canonicalize_search,
                        {
                            {":a:b", {"xy", "xyz", "x"}},
                            {"q=:v&*", {"q=1&", "q=1&x=2", "q=&x", "q=1"}},
                            {"*&*", {"a&b&c", "&", "ab"}},
                            {"{a:x}+", {"a1", "a1a2", "aa"}},
                        });
}

}  // namespace
