// The managed-state store: one value per type, the first registration kept, values living with the app.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

struct Slot {
  std::string file;
  std::mutex mutex;  // not copyable: the store must keep the value it was given, in place
  explicit Slot(std::string f) : file(std::move(f)) {}
  Slot(Slot&& other) noexcept : file(std::move(other.file)) {}
};

TEST(ManagedState, ASecondRegistrationKeepsTheFirstValue) {
  test::HeadlessRun run;
  run.builder.setup([](AppHandle app) -> std::expected<void, Error> {
    if (!app.manage(Slot("first"))) return std::unexpected(Error("first registration refused"));
    if (app.manage(Slot("second"))) return std::unexpected(Error("second registration accepted"));
    return {};
  });
  std::string seen;
  Slot* before = nullptr;
  Slot* after = nullptr;
  int code = run.run([&](AppHandle app, auto&) {
    before = app.state<Slot>();
    EXPECT_FALSE(app.manage(Slot("third")));
    after = app.state<Slot>();
    if (after) seen = after->file;
    app.exit(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, "first");
  EXPECT_EQ(before, after);  // the same value, not a copy
}

// A value that cannot move at all is built in place, and the first registration still wins.
struct Pinned {
  std::mutex mutex;
  int value;
  explicit Pinned(int v) : value(v) {}
  Pinned(const Pinned&) = delete;
};

TEST(ManagedState, AValueThatCannotMoveIsBuiltInPlace) {
  test::HeadlessRun run;
  run.builder.setup([](AppHandle app) -> std::expected<void, Error> {
    if (!app.emplace<Pinned>(1)) return std::unexpected(Error("first registration refused"));
    if (app.emplace<Pinned>(2)) return std::unexpected(Error("second registration accepted"));
    return {};
  });
  int seen = 0;
  int code = run.run([&](AppHandle app, auto&) {
    if (auto* pinned = app.state<Pinned>()) seen = pinned->value;
    app.exit(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, 1);
}

TEST(ManagedState, TypesAreKeptApartAndAbsentTypesGiveNull) {
  test::HeadlessRun run;
  run.run([](AppHandle app, auto&) {
    EXPECT_EQ(app.state<int>(), nullptr);
    EXPECT_TRUE(app.manage(7));
    EXPECT_TRUE(app.manage(std::string("text")));
    EXPECT_TRUE(app.manage(7L));  // long is a type of its own
    ASSERT_NE(app.state<int>(), nullptr);
    EXPECT_EQ(*app.state<int>(), 7);
    EXPECT_EQ(*app.state<std::string>(), "text");
    EXPECT_EQ(app.state<double>(), nullptr);
    app.exit(0);
  });
}

TEST(ManagedState, ConcurrentRegistrationsLeaveExactlyOneWinner) {
  test::HeadlessRun run;
  std::atomic<int> winners{0};
  int stored = -1;
  run.run([&](AppHandle app, auto&) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
      threads.emplace_back([&, i] {
        if (app.manage(static_cast<unsigned>(i))) ++winners;
      });
    }
    for (auto& t : threads) t.join();
    stored = static_cast<int>(*app.state<unsigned>());
    app.exit(0);
  });
  EXPECT_EQ(winners, 1);
  EXPECT_GE(stored, 0);
  EXPECT_LT(stored, 16);
}

TEST(ManagedState, ValuesOutliveTheRunWhileAHandleRemains) {
  std::optional<AppHandle> kept;
  {
    test::HeadlessRun run;
    run.run([&](AppHandle app, auto&) {
      app.manage(std::string("still here"));
      kept = app;
      app.exit(0);
    });
  }
  ASSERT_NE(kept->state<std::string>(), nullptr);
  EXPECT_EQ(*kept->state<std::string>(), "still here");
}

}  // namespace
}  // namespace zv::fw
