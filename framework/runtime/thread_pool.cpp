#include "framework/runtime/thread_pool.h"

#include <system_error>

namespace zv::fw::runtime {

ThreadPool::ThreadPool(std::size_t min_threads, std::size_t max_threads, std::chrono::milliseconds keep_alive)
    : min_threads_(min_threads),
      max_threads_(std::max<std::size_t>(max_threads, std::max<std::size_t>(min_threads, 1))),
      keep_alive_(keep_alive) {
  std::lock_guard lock(mutex_);
  while (threads_ < min_threads_ && start_thread()) {
  }
}

ThreadPool::~ThreadPool() { stop(); }

bool ThreadPool::start_thread() {
  try {
    std::thread([this] { serve(); }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  ++threads_;
  return true;
}

bool ThreadPool::submit(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  if (stopping_) return false;
  // An idle thread that was woken but has not yet taken its work still counts as idle: the work already
  // queued takes one idle thread each, and only what is left can take this one.
  if (queue_.size() >= idle_ && threads_ < max_threads_) {
    if (!start_thread() && threads_ == 0) return false;
  }
  queue_.push_back(std::move(work));
  lock.unlock();
  work_ready_.notify_one();
  return true;
}

void ThreadPool::stop() {
  std::deque<std::function<void()>> dropped;
  std::unique_lock lock(mutex_);
  stopping_ = true;
  dropped.swap(queue_);
  lock.unlock();
  work_ready_.notify_all();
  dropped.clear();  // outside the lock: the work's destructors may report that it never ran
  lock.lock();
  thread_ended_.wait(lock, [&] { return threads_ == 0; });
}

void ThreadPool::serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    bool woke = work_ready_.wait_for(lock, keep_alive_, [&] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_ || (!woke && threads_ > min_threads_)) break;
    if (queue_.empty()) continue;
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    work = nullptr;
    lock.lock();
  }
  --threads_;
  thread_ended_.notify_all();
}

}  // namespace zv::fw::runtime
