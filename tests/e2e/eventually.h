#pragma once
// Polls `ok` until it holds or `timeout` has passed; whether it held in time.
#include <chrono>
#include <thread>

namespace zv::test {

template <class F>
bool eventually(F ok, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ok()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace zv::test
