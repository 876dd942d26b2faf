// The event module: pages listen to events and send them to every window or to one.
#include <atomic>

#include "framework/app_core.h"
#include "framework/invoke_args.h"
#include "framework/modules/module_factories.h"

namespace zv::fw::modules {

namespace {

constexpr std::string_view kTooManyEventsText = "the page listens to too many events";

class EventModule final : public Module {
 public:
  explicit EventModule(detail::AppCore& core) : core_(core) {}
  std::string_view name() const override { return "event"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    if (command == "listen") {
      // The page keeps its listeners itself; the id names the registration for unlisten. From now on the
      // event is sent to this page.
      auto event = args::required<std::string>(call, "event");
      if (!event) return call.responder.reject(event.error()), true;
      if (!core_.note_listener(call.webview.label, call.webview.address, *event)) {
        return call.responder.reject(std::string(kTooManyEventsText)), true;
      }
      call.responder.resolve(next_id_++);
      return true;
    }
    if (command == "unlisten") {
      auto event = args::required<std::string>(call, "event");
      if (!event) return call.responder.reject(event.error()), true;
      call.responder.resolve(nullptr);
      return true;
    }
    if (command == "emit" || command == "emit_to") {
      std::optional<std::string> target;
      if (command == "emit_to") {
        auto label = args::required<std::string>(call, "target");
        if (!label) return call.responder.reject(label.error()), true;
        target = *label;
      }
      auto event = args::required<std::string>(call, "event");
      if (!event) return call.responder.reject(event.error()), true;
      auto payload = args::optional<nlohmann::json>(call, "payload");
      if (!payload) return call.responder.reject(payload.error()), true;
      nlohmann::json data = payload->value_or(nullptr);
      auto sent = target ? call.app.emit_to(*target, *event, data) : call.app.emit(*event, data);
      if (!sent) return call.responder.reject(sent.error().message), true;
      call.responder.resolve(nullptr);
      return true;
    }
    return false;
  }

 private:
  detail::AppCore& core_;
  std::uint64_t next_id_ = 1;  // main thread only
};

}  // namespace

std::unique_ptr<Module> event_module(detail::AppCore& core) { return std::make_unique<EventModule>(core); }

}  // namespace zv::fw::modules
