#pragma once
// A pool of threads serving a queue of work. It keeps at least `min_threads` and grows to `max_threads`
// while work waits; a thread above the minimum that stays idle for the keep-alive time ends. Stopping the
// pool drops the work still queued (its destructors run) and waits for the running work.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zv::fw::runtime {

class ThreadPool {
 public:
  ThreadPool(std::size_t min_threads, std::size_t max_threads, std::chrono::milliseconds keep_alive);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool();

  // False once the pool is stopping or when no thread can be started; `work` is then destroyed unrun.
  bool submit(std::function<void()> work);
  void stop();

 private:
  void serve();
  bool start_thread();  // with the lock held

  const std::size_t min_threads_, max_threads_;
  const std::chrono::milliseconds keep_alive_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable thread_ended_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace zv::fw::runtime
