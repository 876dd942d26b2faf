#include <gtest/gtest.h>

#include "framework/url/url.h"

TEST(UrlUnit, Placeholder) { EXPECT_TRUE(zv::url::parse("https://a.b/").has_value()); }
