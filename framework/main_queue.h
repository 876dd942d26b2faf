#pragma once
// The queue of tasks posted to the main thread from anywhere. The backend is woken once per batch; the
// main loop serves the batch. Once closed, posting fails and the tasks still waiting are dropped without
// running (so a caller that waits on one learns that it will never run).
#include <deque>
#include <functional>
#include <mutex>

namespace zv::fw::detail {

class MainQueue {
 public:
  using Task = std::function<void()>;

  // `wake` is called (from the posting thread, outside the lock) when a batch becomes pending.
  explicit MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  // False when the queue is closed; the task is then destroyed on the calling thread.
  bool post(Task task);
  // Runs the tasks posted so far, in order; tasks they post go to the next batch.
  void run_pending();
  // Refuses further tasks and drops the waiting ones.
  void close();
  bool closed() const;

 private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  bool wake_pending_ = false;
  bool closed_ = false;
};

}  // namespace zv::fw::detail
