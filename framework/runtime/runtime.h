#pragma once
// The asynchronous run time of command tasks: a worker pool for tasks, which never block on a lock, a file
// or the network, and a pool for blocking jobs, which do. A task spawns a job and either waits for it or
// hands it a continuation that runs on a worker when the job is done. A job that is dropped without
// running (the run time stopped first) or that fails yields an error value instead of a result.
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "framework/runtime/thread_pool.h"

namespace zv::fw::runtime {

enum class JobError {
  Dropped,  // never ran
  Failed,   // ended by an exception instead of a result
};

template <class T>
using JobResult = std::expected<T, JobError>;

namespace detail {

template <class T>
struct JobState {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<JobResult<T>> result;
  std::function<void(JobResult<T>)> continuation;

  void finish(JobResult<T> r) {
    std::function<void(JobResult<T>)> next;
    {
      std::lock_guard lock(mutex);
      if (result) return;
      result = std::move(r);
      next = std::move(continuation);
      done.notify_all();
    }
    if (next) next(*result);
  }
};

// Finishes the job as dropped when the work that carries it is destroyed without having run.
template <class T>
struct DropGuard {
  explicit DropGuard(std::shared_ptr<JobState<T>> s) : state(std::move(s)) {}
  DropGuard(const DropGuard&) = delete;
  DropGuard& operator=(const DropGuard&) = delete;
  ~DropGuard() { state->finish(std::unexpected(JobError::Dropped)); }
  std::shared_ptr<JobState<T>> state;
};

}  // namespace detail

class Runtime;

// The handle of a spawned blocking job.
template <class T>
class Job {
 public:
  // Waits for the job's result (blocks the calling thread).
  JobResult<T> wait() {
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [&] { return state_->result.has_value(); });
    return *state_->result;
  }
  // Waits at most `limit`; nothing when the job is still running.
  std::optional<JobResult<T>> wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    if (!state_->done.wait_for(lock, limit, [&] { return state_->result.has_value(); })) return std::nullopt;
    return *state_->result;
  }
  // Runs `next` with the result on a worker of the run time once the result is there (on the finishing
  // thread itself when the run time has stopped).
  void then(std::function<void(JobResult<T>)> next) {
    ThreadPool* workers = workers_;
    auto on_worker = [workers, next = std::move(next)](JobResult<T> result) mutable {
      auto shared = std::make_shared<std::function<void(JobResult<T>)>>(std::move(next));
      if (!workers->submit([shared, result] { (*shared)(result); })) (*shared)(std::move(result));
    };
    std::unique_lock lock(state_->mutex);
    if (state_->result) {
      auto result = *state_->result;
      lock.unlock();
      on_worker(std::move(result));
      return;
    }
    state_->continuation = std::move(on_worker);
  }

 private:
  friend class Runtime;
  Job(std::shared_ptr<detail::JobState<T>> state, ThreadPool* workers)
      : state_(std::move(state)), workers_(workers) {}
  std::shared_ptr<detail::JobState<T>> state_;
  ThreadPool* workers_;
};

// The handle of a spawned task. Dropping it lets the task run on, detached.
class JoinHandle {
 public:
  bool finished() const;
  void join() const;  // waits for the task to end (or to be dropped unrun)

 private:
  friend class Runtime;
  explicit JoinHandle(std::shared_ptr<detail::JobState<bool>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::JobState<bool>> state_;
};

class Runtime {
 public:
  // `workers` 0: one per processor, at least two. The blocking pool grows to `max_blocking` threads.
  explicit Runtime(std::size_t workers = 0, std::size_t max_blocking = 64);
  // Stops both pools: queued work is dropped, running work finishes first.
  ~Runtime();

  // The process's run time, started on first use and kept until the process ends.
  static Runtime& global();

  // `task` may be move-only (it may own a command call's responder).
  template <class F>
  JoinHandle spawn(F task) {
    auto state = std::make_shared<detail::JobState<bool>>();
    auto guard = std::make_shared<detail::DropGuard<bool>>(state);
    auto owned = std::make_shared<F>(std::move(task));
    workers_.submit([guard, owned] {
      try {
        (*owned)();
        guard->state->finish(true);
      } catch (...) {
        guard->state->finish(std::unexpected(JobError::Failed));
      }
    });
    return JoinHandle(std::move(state));
  }

  template <class F, class T = std::invoke_result_t<F>>
  Job<T> spawn_blocking(F job) {
    auto state = std::make_shared<detail::JobState<T>>();
    auto guard = std::make_shared<detail::DropGuard<T>>(state);
    auto owned = std::make_shared<F>(std::move(job));
    blocking_.submit([guard, owned] {
      try {
        guard->state->finish((*owned)());
      } catch (...) {
        guard->state->finish(std::unexpected(JobError::Failed));
      }
    });
    return Job<T>(std::move(state), &workers_);
  }

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace zv::fw::runtime
