#include "src/signin/signin_job_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shared-signin/src/signin_failure.h"

namespace zv::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SigninJobRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv-jobs-" + std::to_string(::getpid())) / "signin";
    fs::remove_all(dir_.parent_path());
    ::setenv("ZELVI_SIGNIN_DIR", dir_.c_str(), 1);
    ::unsetenv("ZELVI_SHARED_SIGNIN");
  }
  void TearDown() override { fs::remove_all(dir_.parent_path()); }
  fs::path dir_;
};

TEST_F(SigninJobRunner, HandsTheJobTheDirectoryAndPassesItsResultOn) {
  fs::path seen;
  std::thread::id job_thread;
  const auto result = run_signin_job([&](fs::path dir) -> signin::JobResult {
    seen = dir;
    job_thread = std::this_thread::get_id();
    return std::unexpected(std::string(signin::kCodeBusy));
  });
  EXPECT_EQ(result, std::unexpected(std::string("busy")));
  EXPECT_EQ(seen, dir_);
  EXPECT_NE(job_thread, std::this_thread::get_id());
}

TEST_F(SigninJobRunner, AJobDroppedBeforeItRanAnswersWorker) {
  std::optional<signin::JobResult> result;
  std::atomic<bool> ran{false};
  {
    fw::runtime::Runtime runtime(1, 1);
    // The one blocking thread is busy, so the job waits in the queue when the run time stops.
    auto blocker = runtime.spawn_blocking([] {
      std::this_thread::sleep_for(300ms);
      return true;
    });
    std::thread caller([&] {
      result = run_signin_job([&](fs::path) -> signin::JobResult {
        ran = true;
        return true;
      }, runtime);
    });
    std::this_thread::sleep_for(100ms);
    // Leaving the scope stops the run time; the caller is still waiting for its queued job.
    caller.detach();
  }
  for (int i = 0; i < 100 && !result; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(result);
  EXPECT_FALSE(ran);
  EXPECT_EQ(*result, std::unexpected(std::string("worker")));
}

TEST_F(SigninJobRunner, ForgetWhileSwitchedOffIsFalseAndTouchesNothing) {
  for (const char* off : {"0", " 0", "0\n"}) {
    ::setenv("ZELVI_SHARED_SIGNIN", off, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_vault_job(), false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(dir_));
  }
}

// The switch is read afresh on every call: each value below, set in this process's environment just
// before, decides that very call. Only "0" with white space around it switches the sign-in off.
TEST_F(SigninJobRunner, EveryCallReadsTheSwitchAfresh) {
  struct Case {
    const char* value;  // nullptr: unset
    bool runs;
  };
  const Case cases[] = {{"0", false},   {nullptr, true}, {"\t0\xE3\x80\x80", false}, {"", true},
                        {"0\n", false}, {"1", true},     {" 0", false},             {"00", true},
                        {"0", false},   {"false", true}, {"off", true},             {" 1 ", true},
                        {"0 0", true},  {"\xFF" "0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) ::setenv("ZELVI_SHARED_SIGNIN", c.value, 1);
    else ::unsetenv("ZELVI_SHARED_SIGNIN");
    fs::remove_all(dir_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_vault_job(), false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.runs ? "[zelvi-signin] forget: no record\n" : "");
    EXPECT_EQ(fs::exists(dir_ / "signed-out-at"), c.runs);
  }
}

TEST_F(SigninJobRunner, ForgetWithNoRecordIsFalseAndSaysSo) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_vault_job(), false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[zelvi-signin] forget: no record\n");
}

}  // namespace
}  // namespace zv::shell
