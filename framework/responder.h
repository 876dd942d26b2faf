#pragma once
// The one-shot answer channel of a command call: resolves the page's promise with a JSON value or
// rejects it with a text. It answers exactly once; a responder dropped unanswered rejects the call with
// `kDroppedText`, so a page never waits for an answer that cannot come.
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zv::fw {

// A resolved value, or the text the call is rejected with (the page receives it as a JSON string).
using InvokeResult = std::expected<nlohmann::json, std::string>;

class Responder {
 public:
  static constexpr std::string_view kDroppedText = "the command ended without an answer";

  using Sink = std::function<void(InvokeResult)>;

  Responder() = default;  // answers nowhere
  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  // Only the first answer counts; later ones are ignored. Callable from any thread by the one owner.
  void answer(InvokeResult result);
  void resolve(nlohmann::json value) { answer(std::move(value)); }
  void reject(std::string message) { answer(std::unexpected(std::move(message))); }

  bool answered() const noexcept { return !sink_; }

 private:
  Sink sink_;
};

}  // namespace zv::fw
