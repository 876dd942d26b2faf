#include "framework/bridge/command_bridge.h"

#include "framework/acl/acl_refusal.h"
#include "framework/bridge/base64.h"
#include "framework/bridge/bounded_json.h"
#include "framework/bridge/call_message.h"
#include "framework/bridge/invoke_key.h"
#include "framework/bridge/page_channel.h"
#include "framework/command_answers.h"
#include "framework/invoke_args.h"
#include "framework/local_origin.h"
#include "framework/url/url.h"

namespace zv::fw {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kBadBytesText = "invoke refused: the bytes payload is not base64";
constexpr std::string_view kNoChannelDataText = "no data for channel ";
constexpr std::string_view kTooLongText = "the arguments are longer than one channel id takes";
constexpr std::size_t kMaxFetchPayload = 64;
constexpr std::size_t kMaxKnownPages = 64;
constexpr std::size_t kMaxKnownNames = 256;  // per page
constexpr std::size_t kMaxKeptNameLength = 128;

// The caller's origin, from the page's address at the moment of the call: the framework's own local
// pages, or any other address in full. An address that does not parse is no origin at all.
std::optional<acl::CallerOrigin> origin_of(std::string_view address) {
  if (starts_with_local_page(address)) return acl::CallerOrigin::local();
  auto parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  if (is_local_url(*parsed)) return acl::CallerOrigin::local();
  return acl::CallerOrigin::remote(std::move(*parsed));
}

}  // namespace

CommandBridge::CommandBridge(const Context& context, InvokeHandler handler,
                             std::vector<std::unique_ptr<Module>> modules)
    : context_(context), handler_(std::move(handler)), modules_(std::move(modules)), key_(make_invoke_key()) {
  for (const auto& [name, grants] : context_.access_table.allowed_commands) {
    if (channel::is_plain_text(name) && name != channel::kFetchChannelCommand) numbered_.push_back(name);
  }
}

void CommandBridge::on_message(PageMessage message, Caller caller) {
  auto refuse = [&] { message.reply.reject(std::string(answers::kChannelRefused)); };
  if (!message.from_main_frame) return refuse();
  if (message.call_number) {
    if (*message.call_number >= numbered_.size()) return refuse();
    const std::string_view name = numbered_[*message.call_number];
    auto grants = admit(name, caller);
    if (!grants) return message.reply.reject(acl::acl_refusal(name));
    return route(std::string(name), nlohmann::json::object(), std::move(caller), std::move(message.reply),
                 *grants);
  }
  auto call = channel::read_call_message(message.body, key_);
  if (!call) return refuse();

  // The caller and the name are known before the payload: a call that no grant admits costs nothing more.
  const bool fetch = call->name == channel::kFetchChannelCommand;
  std::optional<acl::AdmittedGrants> grants;
  if (!fetch) {
    grants = admit(call->name, caller);
    if (!grants) return message.reply.reject(acl::acl_refusal(call->name));
  } else if (call->payload.size() > kMaxFetchPayload) {
    // Never checked by the table, so never read at length either: its arguments are one id.
    return message.reply.reject(args::invalid_args("id", call->name, kTooLongText));
  }

  InvokePayload payload = nlohmann::json::object();
  switch (call->payload_kind) {
    case channel::CallMessage::Payload::Bytes: {
      auto decoded = decode_base64(call->payload);
      if (!decoded) return message.reply.reject(std::string(kBadBytesText));
      payload = std::move(*decoded);
      break;
    }
    case channel::CallMessage::Payload::Json: {
      if (call->payload == "{}") break;  // the arguments of most calls: nothing to read
      auto value = read_bounded_json(call->payload);
      if (!value && value.error().kind == JsonRefusal::Kind::TooDeep) {
        return message.reply.reject(args::too_deep(call->name, value.error().member));
      }
      if (!value) return refuse();  // JSON.stringify never writes that
      payload = std::move(*value);
      break;
    }
  }
  if (fetch) return fetch_channel(payload, caller, std::move(message.reply));
  route(std::move(call->name), std::move(payload), std::move(caller), std::move(message.reply), *grants);
}

CommandBridge::KnownPage& CommandBridge::page_of_caller(const Caller& caller) {
  // Labels are few: windows of the application. Should they pile up, the next call reads its address anew.
  if (pages_.size() >= kMaxKnownPages && !pages_.contains(caller.webview.label)) pages_.clear();
  auto [page, first] = pages_.try_emplace(caller.webview.label);
  if (first || page->second.address != caller.webview.address) {
    page->second.address = caller.webview.address;
    page->second.origin = origin_of(caller.webview.address);
    page->second.decisions.clear();
  }
  return page->second;
}

std::optional<acl::AdmittedGrants> CommandBridge::admit(std::string_view name, const Caller& caller) {
  KnownPage& page = page_of_caller(caller);
  if (!page.origin) return std::nullopt;
  if (auto known = page.decisions.find(name); known != page.decisions.end()) return known->second;
  // The table never changes once built, so deciding needs no lock.
  const std::string& label = caller.webview.label;
  auto decision = acl::admit_command_call(context_.access_table, name, label, label, *page.origin);
  // A page may call any number of names of any length, most of them unknown: only names of a command's
  // length are kept, and past the bound the kept ones start anew.
  if (name.size() > kMaxKeptNameLength) return decision;
  if (page.decisions.size() >= kMaxKnownNames) page.decisions.clear();
  page.decisions.emplace(name, decision);
  return decision;
}

void CommandBridge::on_call(std::string name, InvokePayload payload, Caller caller, Responder responder) {
  // The channel's own fetch command is the framework's plumbing, never the access table's business.
  if (name == channel::kFetchChannelCommand) return fetch_channel(payload, caller, std::move(responder));
  auto grants = admit(name, caller);
  if (!grants) return responder.reject(acl::acl_refusal(name));
  route(std::move(name), std::move(payload), std::move(caller), std::move(responder), *grants);
}

void CommandBridge::route(std::string name, InvokePayload payload, Caller caller, Responder responder,
                          acl::AdmittedGrants grants) {
  InvokeRequest request{
      .name = std::move(name),
      .payload = std::move(payload),
      .webview = std::move(caller.webview),
      .app = std::move(caller.app),
      .responder = std::move(responder),
      .grants = grants,
  };

  std::string_view page_name = request.name;
  if (page_name.starts_with(kPluginPrefix)) {
    std::string_view rest = page_name.substr(kPluginPrefix.size());
    auto bar = rest.find('|');
    if (bar == std::string_view::npos) return request.responder.reject(answers::command_not_found(page_name));
    std::string_view module_name = rest.substr(0, bar);
    // A view into the request's name: a module that says "not mine" has left the request as it was.
    std::string_view command = rest.substr(bar + 1);
    for (const auto& module : modules_) {
      if (module->name() != module_name) continue;
      if (!module->handle(command, request) && !request.responder.answered()) {
        request.responder.reject(answers::command_not_found(command));
      }
      return;
    }
    return request.responder.reject(answers::plugin_not_found(module_name));
  }

  bool handled = handler_ && handler_(request);
  if (!handled && !request.responder.answered())
    request.responder.reject(answers::command_not_found(request.name));
}

void CommandBridge::fetch_channel(const InvokePayload& payload, const Caller& caller, Responder responder) {
  auto id = args::required<std::uint64_t>(channel::kFetchChannelCommand, payload, "id");
  if (!id) return responder.reject(id.error());
  if (auto data = channels_.take(caller.webview.label, *id)) return responder.resolve(std::move(*data));
  responder.reject(std::string(kNoChannelDataText) + std::to_string(*id));
}

}  // namespace zv::fw
