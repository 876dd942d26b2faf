#include "src/signin/signin_job_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "shared-signin/src/signin_failure.h"

namespace zv::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An answer that lands in a future, with the thread it came on.
struct Answered {
  signin::JobResult result;
  std::thread::id thread;
};
struct Answer {
  std::shared_ptr<std::promise<Answered>> promise = std::make_shared<std::promise<Answered>>();
  std::future<Answered> future = promise->get_future();
  JobAnswer sink() {
    return [promise = promise](signin::JobResult result) {
      promise->set_value({std::move(result), std::this_thread::get_id()});
    };
  }
  // Bounded only so that a broken runner fails instead of hanging the test.
  Answered get() {
    EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
    return future.get();
  }
};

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

TEST_F(SigninJobRunner, HandsTheJobTheDirectoryAndAnswersFromAWorkerWithoutWaitingForIt) {
  std::promise<void> release;
  auto released = release.get_future().share();
  auto seen = std::make_shared<std::promise<std::pair<fs::path, std::thread::id>>>();
  auto seen_future = seen->get_future();
  Answer answer;

  run_signin_job(
      [seen, released](fs::path dir) -> signin::JobResult {
        seen->set_value({dir, std::this_thread::get_id()});
        released.wait();  // blocks as a lock wait or a request would
        return std::unexpected(signin::SigninFailure::Busy);
      },
      answer.sink());
  // The caller is back while the job still blocks.
  ASSERT_EQ(seen_future.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(answer.future.wait_for(0ms), std::future_status::timeout);
  const auto [dir, job_thread] = seen_future.get();
  release.set_value();

  const Answered got = answer.get();
  EXPECT_EQ(got.result, std::unexpected(signin::SigninFailure::Busy));
  EXPECT_EQ(dir, dir_);
  EXPECT_NE(job_thread, std::this_thread::get_id());
  EXPECT_NE(got.thread, std::this_thread::get_id());
  EXPECT_NE(got.thread, job_thread);
}

TEST_F(SigninJobRunner, AJobDroppedBeforeItRanAnswersWorker) {
  std::atomic<bool> ran{false};
  Answer answer;
  {
    fw::runtime::Runtime runtime(1, 1);
    // The one blocking thread is busy, so the job waits in the queue when the run time stops.
    std::promise<void> blocker_started;
    auto blocker = runtime.spawn_blocking([&blocker_started] {
      blocker_started.set_value();
      std::this_thread::sleep_for(200ms);
      return true;
    });
    blocker_started.get_future().wait();
    run_signin_job(
        [&ran](fs::path) -> signin::JobResult {
          ran = true;
          return true;
        },
        answer.sink(), runtime);
  }  // stopping the run time drops the queued job
  const Answered got = answer.get();
  EXPECT_FALSE(ran);
  EXPECT_EQ(got.result, std::unexpected(signin::SigninFailure::Worker));
}

// Every worker of a run time is taken by a command task that starts a blocking job: the tasks are done
// as soon as their jobs are handed on, so a further task runs while all the jobs still block.
TEST_F(SigninJobRunner, TasksThatStartJobsLeaveTheWorkersFree) {
  constexpr std::size_t kWorkers = 2;
  fw::runtime::Runtime runtime(kWorkers, 16);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::vector<Answer> answers(kWorkers * 4);
  for (auto& answer : answers) {
    (void)runtime.spawn([&runtime, released, sink = answer.sink()]() mutable {
      run_signin_job(
          [released](fs::path) -> signin::JobResult {
            released.wait();
            return true;
          },
          std::move(sink), runtime);
    });
  }
  std::promise<void> trivial;
  (void)runtime.spawn([&trivial] { trivial.set_value(); });
  EXPECT_EQ(trivial.get_future().wait_for(20s), std::future_status::ready);
  for (auto& answer : answers) EXPECT_EQ(answer.future.wait_for(0ms), std::future_status::timeout);
  release.set_value();
  for (auto& answer : answers) EXPECT_EQ(answer.get().result, true);
}

TEST_F(SigninJobRunner, ForgetWhileSwitchedOffIsFalseAndTouchesNothing) {
  for (const char* off : {"0", " 0", "0\n"}) {
    ::setenv("ZELVI_SHARED_SIGNIN", off, 1);
    ::testing::internal::CaptureStderr();
    Answer answer;
    run_vault_job(answer.sink());
    EXPECT_EQ(answer.get().result, false);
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
  const Case cases[] = {{"0", false},
                        {nullptr, true},
                        {"\t0\xE3\x80\x80", false},
                        {"", true},
                        {"0\n", false},
                        {"1", true},
                        {" 0", false},
                        {"00", true},
                        {"0", false},
                        {"false", true},
                        {"off", true},
                        {" 1 ", true},
                        {"0 0", true},
                        {"\xFF"
                         "0",
                         true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) ::setenv("ZELVI_SHARED_SIGNIN", c.value, 1);
    else ::unsetenv("ZELVI_SHARED_SIGNIN");
    fs::remove_all(dir_);
    ::testing::internal::CaptureStderr();
    Answer answer;
    run_vault_job(answer.sink());
    EXPECT_EQ(answer.get().result, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.runs ? "[zelvi-signin] forget: no record\n" : "");
    EXPECT_EQ(fs::exists(dir_ / "signed-out-at"), c.runs);
  }
}

TEST_F(SigninJobRunner, ForgetWithNoRecordIsFalseAndSaysSo) {
  ::testing::internal::CaptureStderr();
  Answer answer;
  run_vault_job(answer.sink());
  EXPECT_EQ(answer.get().result, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[zelvi-signin] forget: no record\n");
}

}  // namespace
}  // namespace zv::shell
