// The run time: tasks on workers, blocking jobs on their own pool, and jobs that never ran.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "framework/runtime/runtime.h"

namespace zv::fw::runtime {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, TasksRunDetachedOnWorkerThreads) {
  Runtime rt(2);
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<JoinHandle> handles;
  for (int i = 0; i < 20; ++i) {
    handles.push_back(rt.spawn([&] {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++ran;
    }));
  }
  for (auto& h : handles) h.join();
  EXPECT_EQ(ran, 20);
  EXPECT_LE(threads.size(), 2u);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  // A dropped handle does not stop its task.
  std::promise<void> done;
  {
    rt.spawn([&] { done.set_value(); });
  }
  EXPECT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

TEST(Runtime, AJobsResultReachesTheWaitingTaskAndItsContinuationRunsOnAWorker) {
  Runtime rt(2);
  std::promise<std::pair<int, bool>> continued;
  std::thread::id job_thread;
  auto task = rt.spawn([&] {
    auto job = rt.spawn_blocking([&] {
      job_thread = std::this_thread::get_id();
      std::this_thread::sleep_for(50ms);  // blocking work belongs on this pool
      return 41;
    });
    auto result = job.wait();
    EXPECT_EQ(result, JobResult<int>(41));
    rt.spawn_blocking([] { return 42; }).then([&](JobResult<int> r) {
      continued.set_value({r.value_or(0), std::this_thread::get_id() != job_thread});
    });
  });
  task.join();
  auto f = continued.get_future();
  ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(f.get(), (std::pair<int, bool>{42, true}));
}

TEST(Runtime, BlockingJobsDoNotHoldUpEachOther) {
  Runtime rt(1, 8);
  std::atomic<int> inside{0}, most{0};
  std::vector<Job<bool>> jobs;
  for (int i = 0; i < 8; ++i) {
    jobs.push_back(rt.spawn_blocking([&] {
      int now = ++inside;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(100ms);
      --inside;
      return true;
    }));
  }
  for (auto& j : jobs) EXPECT_EQ(j.wait(), JobResult<bool>(true));
  EXPECT_GT(most, 1);
}

// A pool that already has an idle thread must still grow when two jobs arrive before that thread has
// taken the first: else the second waits behind the first, and a first job that waits for the second
// never ends in a pool of two.
TEST(Runtime, AJobArrivingWhileTheIdleThreadIsTakenStartsAThreadOfItsOwn) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    Runtime rt(1, 2);
    ASSERT_EQ(rt.spawn_blocking([] { return true; }).wait(), JobResult<bool>(true));
    std::this_thread::sleep_for(2ms);  // the job's thread is idle again
    auto second_ran = std::make_shared<std::promise<void>>();
    auto seen = second_ran->get_future().share();
    auto first = rt.spawn_blocking([seen] { return seen.wait_for(2s) == std::future_status::ready; });
    auto second = rt.spawn_blocking([second_ran] {
      second_ran->set_value();
      return true;
    });
    ASSERT_EQ(first.wait(), JobResult<bool>(true));
    ASSERT_EQ(second.wait(), JobResult<bool>(true));
  }
}

// Tasks that wait for jobs, and jobs whose continuations need the one worker that a waiting task holds,
// all finish in the smallest run time.
TEST(Runtime, TasksWaitingForJobsFinishWithOneWorkerAndOneBlockingThread) {
  Runtime rt(1, 1);
  std::atomic<int> waited{0}, continued{0};
  std::vector<JoinHandle> tasks;
  for (int i = 0; i < 8; ++i) {
    tasks.push_back(rt.spawn([&, i] {
      rt.spawn_blocking([i] { return i; }).then([&](JobResult<int> r) {
        if (r) ++continued;
      });
      if (rt.spawn_blocking([i] { return i; }).wait() == JobResult<int>(i)) ++waited;
    }));
  }
  for (auto& t : tasks) t.join();
  EXPECT_EQ(waited, 8);
  for (int i = 0; i < 200 && continued < 8; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(continued, 8);
}

TEST(Runtime, JobsThatNeverRunOrThatThrowYieldErrors) {
  std::optional<Job<int>> blocker, queued;
  {
    Runtime rt(1, 1);
    std::promise<void> release, started;
    auto held = release.get_future().share();
    blocker = rt.spawn_blocking([held, &started] {
      started.set_value();
      held.wait();
      return 1;
    });
    started.get_future().wait();
    queued = rt.spawn_blocking([] { return 2; });  // waits behind the blocker in a pool of one
    std::thread([release = std::move(release)]() mutable {
      std::this_thread::sleep_for(100ms);
      release.set_value();
    }).detach();
    // The run time stops now: what still waits is dropped, the running job finishes.
  }
  EXPECT_EQ(blocker->wait(), JobResult<int>(1));
  EXPECT_EQ(queued->wait(), JobResult<int>(std::unexpected(JobError::Dropped)));

  Runtime rt(1, 2);
  EXPECT_EQ(rt.spawn_blocking([]() -> int { throw 3; }).wait(),
            JobResult<int>(std::unexpected(JobError::Failed)));
}

TEST(Runtime, AJobSubmittedToAStoppedPoolIsDroppedAtOnce) {
  ThreadPool pool(0, 1, 100ms);
  pool.stop();
  bool destroyed_unrun = false;
  struct Flag {
    bool* flag;
    ~Flag() { *flag = true; }
  };
  auto flag = std::make_shared<Flag>(Flag{&destroyed_unrun});
  EXPECT_FALSE(pool.submit([flag] {}));
  flag.reset();
  EXPECT_TRUE(destroyed_unrun);
}

}  // namespace
}  // namespace zv::fw::runtime
