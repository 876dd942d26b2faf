#include "src/main/update_progress.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv::shell {
namespace {

TEST(UpdateProgress, PercentIsRoundedHalfAwayFromZeroAndAtMostAHundred) {
  struct Case {
    std::uint64_t received, total;
    std::int32_t percent;
  };
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {0, 0, -1},     {5, 0, -1},      {0, 200, 0},     {1, 200, 1},  // 0.5 rounds up
      {1, 201, 0},    {3, 200, 2},     {199, 200, 100},               // 99.5
      {397, 400, 99}, {200, 200, 100}, {201, 200, 100}, {max, 1, 100}, {1, max, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
}

TEST(UpdateProgress, IsACompactObjectOfReceivedTotalPercentInThatOrder) {
  EXPECT_EQ(update_progress_json({1, 200, 1}).dump(), R"({"received":1,"total":200,"percent":1})");
  EXPECT_EQ(update_progress_json({18446744073709551615u, 0, -1}).dump(),
            R"({"received":18446744073709551615,"total":0,"percent":-1})");
}

}  // namespace
}  // namespace zv::shell
