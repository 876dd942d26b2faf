#include "framework/acl/execution_origin.h"

#include <gtest/gtest.h>

#include "tests/acl/caller_pages.h"

namespace zv::fw::acl {
namespace {

using acl_test::page;

struct OriginCase {
  const char* pattern;
  const char* address;
  bool accepted;
};

TEST(ExecutionOrigin, RemotePatternsLeaveTheRootPathQueryAndFragmentOpen) {
  const OriginCase cases[] = {
      {"https://a.example", "https://a.example/", true},
      {"https://a.example", "https://a.example/x/y?q=1#f", true},
      {"https://a.example/", "https://a.example/x/y?q=1#f", true},
      {"https://a.example/?#", "https://a.example/x?q#f", true},
      {"https://*.a.example", "https://b.a.example/", true},
      {"https://*.a.example", "https://c.b.a.example/x", true},
      {"https://*.a.example", "https://a.example/", false},
      {"https://a.example", "http://a.example/", false},
      {"https://a.example", "https://a.example:444/", false},
      {"https://a.example", "https://b.example/", false},
      // A path, query or fragment that the text does state still limits the pattern.
      {"https://a.example/app", "https://a.example/app?x#y", true},
      {"https://a.example/app", "https://a.example/other", false},
      {"https://a.example/p?x=1", "https://a.example/p?x=1", true},
      {"https://a.example/p?x=1", "https://a.example/p?x=2", false},
      {"https://a.example/*#top", "https://a.example/p?x#top", true},
      {"https://a.example/*#top", "https://a.example/p#end", false},
  };
  for (const OriginCase& c : cases) {
    auto origin = ExecutionOrigin::remote(c.pattern);
    ASSERT_TRUE(origin) << c.pattern << ": " << origin.error();
    EXPECT_TRUE(origin->is_remote());
    EXPECT_EQ(origin->source(), c.pattern);
    EXPECT_EQ(origin->accepts(page(c.address)), c.accepted) << c.pattern << " against " << c.address;
    EXPECT_FALSE(origin->accepts(CallerOrigin::local())) << c.pattern;
  }
}

TEST(ExecutionOrigin, LocalAcceptsLocalCallersOnly) {
  const ExecutionOrigin origin = ExecutionOrigin::local();
  EXPECT_TRUE(origin.is_local());
  EXPECT_EQ(origin.source(), "");
  EXPECT_TRUE(origin.accepts(CallerOrigin::local()));
  EXPECT_FALSE(origin.accepts(page("https://a.example/")));
}

TEST(ExecutionOrigin, MovedOriginKeepsItsPattern) {
  auto origin = ExecutionOrigin::remote("https://a.example");
  ASSERT_TRUE(origin);
  ExecutionOrigin moved = std::move(*origin);
  EXPECT_TRUE(moved.accepts(page("https://a.example/x")));
  ExecutionOrigin assigned = ExecutionOrigin::local();
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.accepts(page("https://a.example/x")));
  EXPECT_FALSE(assigned.accepts(CallerOrigin::local()));
}

TEST(ExecutionOrigin, PatternsThatDoNotCompileAreErrors) {
  for (const char* source :
       {"https://(", "https://{a.example", "https://a.example/:", "https://a.example:99999"}) {
    auto origin = ExecutionOrigin::remote(source);
    ASSERT_FALSE(origin) << source;
    EXPECT_NE(origin.error().find(source), std::string::npos) << origin.error();
  }
}

}  // namespace
}  // namespace zv::fw::acl
