#include "framework/runtime/runtime.h"

#include <thread>

namespace zv::fw::runtime {

namespace {
std::size_t worker_count(std::size_t asked) {
  if (asked) return asked;
  return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}
constexpr auto kBlockingKeepAlive = std::chrono::seconds(10);
}  // namespace

bool JoinHandle::finished() const {
  std::lock_guard lock(state_->mutex);
  return state_->result.has_value();
}

void JoinHandle::join() const {
  std::unique_lock lock(state_->mutex);
  state_->done.wait(lock, [&] { return state_->result.has_value(); });
}

Runtime::Runtime(std::size_t workers, std::size_t max_blocking)
    : workers_(worker_count(workers), worker_count(workers), std::chrono::hours(24)),
      blocking_(0, max_blocking, kBlockingKeepAlive) {}

Runtime::~Runtime() {
  workers_.stop();
  blocking_.stop();
}

Runtime& Runtime::global() {
  // Never destroyed: detached tasks may still run while the process ends.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

}  // namespace zv::fw::runtime
