#include "framework/responder.h"

namespace zv::fw {

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) answer(std::unexpected(std::string(kDroppedText)));
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) answer(std::unexpected(std::string(kDroppedText)));
}

void Responder::answer(InvokeResult result) {
  if (!sink_) return;
  auto sink = std::exchange(sink_, nullptr);
  sink(std::move(result));
}

}  // namespace zv::fw
