#pragma once
// The caller origins that the access-table tests decide calls for.
#include <gtest/gtest.h>

#include <utility>

#include "framework/acl/caller_origin.h"

namespace zv::acl_test {

// The caller origin of a page at `address`; an address that does not parse fails the test.
inline fw::acl::CallerOrigin page(const char* address) {
  auto url = url::parse(address);
  EXPECT_TRUE(url) << address;
  return fw::acl::CallerOrigin::remote(url ? std::move(*url) : url::Url{});
}

}  // namespace zv::acl_test
