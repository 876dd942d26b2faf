#include "framework/main_queue.h"

#include <utility>

namespace zv::fw::detail {

bool MainQueue::post(Task task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    wake = !std::exchange(wake_pending_, true);
  }
  if (wake) wake_();
  return true;
}

void MainQueue::run_pending() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    wake_pending_ = false;
  }
  for (auto& task : batch) {
    task();
    task = nullptr;  // release what the task holds before the next one runs
  }
}

void MainQueue::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // Destroyed here, outside the lock: a dropped task's captures may post (and fail) in their destructors.
}

bool MainQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace zv::fw::detail
