#pragma once
// The command bridge: every call a page makes, decided in this order: the page channel's own checks
// (well-formed, top frame, invoke key), the access table, then the framework's modules ("plugin:<module>|
// <command>") or the application's command handler. Runs on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/backend.h"
#include "framework/bridge/channel_store.h"
#include "framework/context.h"
#include "framework/invoke.h"
#include "framework/modules/module.h"

namespace zv::fw {

// The page that made a call, as the framework found it at the moment of the call (an address of "" when
// the web view has none).
struct Caller {
  CallingWebview webview;
  AppHandle app;
};

class CommandBridge {
 public:
  CommandBridge(const Context& context, InvokeHandler handler, std::vector<std::unique_ptr<Module>> modules);

  const std::string& invoke_key() const noexcept { return key_; }
  // The names that a page may call by number, a name's number being its place: those of the access
  // table's entries that are plain text.
  const std::vector<std::string_view>& numbered_names() const noexcept { return numbered_; }
  ChannelStore& channels() noexcept { return channels_; }

  // A message on the page channel. The call is decided from its head; only an admitted call's payload
  // is read.
  void on_message(PageMessage message, Caller caller);
  // A call that comes through the framework's page interface in a top frame (its checks already passed).
  void on_call(std::string name, InvokePayload payload, Caller caller, Responder responder);

 private:
  // A text key that a string_view finds without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  // By web view label, main thread only: the address of the web view's last call, its origin, and the
  // table's decisions for the names that page called from that address. The table never changes and the
  // decision depends on nothing else, so a known name costs one lookup.
  struct KnownPage {
    std::string address;
    std::optional<acl::CallerOrigin> origin;
    std::unordered_map<std::string, std::optional<acl::AdmittedGrants>, TextHash, std::equal_to<>> decisions;
  };
  std::optional<acl::AdmittedGrants> admit(std::string_view name, const Caller& caller);
  // The caller's page, its origin read again only when the web view's address changed since its last call.
  KnownPage& page_of_caller(const Caller& caller);
  void route(std::string name, InvokePayload payload, Caller caller, Responder responder,
             acl::AdmittedGrants grants);
  void fetch_channel(const InvokePayload& payload, const Caller& caller, Responder responder);

  const Context& context_;
  InvokeHandler handler_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::string key_;
  std::vector<std::string_view> numbered_;  // views into the table's names
  ChannelStore channels_;

  std::unordered_map<std::string, KnownPage> pages_;
};

}  // namespace zv::fw
