#include "framework/bridge/command_bridge.h"

#include "framework/acl/acl_refusal.h"
#include "framework/bridge/base64.h"
#include "framework/bridge/invoke_key.h"
#include "framework/bridge/page_channel.h"
#include "framework/command_answers.h"
#include "framework/invoke_args.h"
#include "framework/local_origin.h"
#include "framework/url/url.h"

namespace zv::fw {

namespace {

constexpr std::string_view plugin_prefix = "plugin:";
constexpr std::string_view local_page_prefix = "zv-app://localhost/";
constexpr std::string_view bad_bytes_text = "invoke refused: the bytes payload is not base64";
constexpr std::string_view no_channel_data_text = "no data for channel ";

// The caller's origin, from the page's address at the moment of the call: the framework's own local
// pages, or any other address in full. An address that does not parse is no origin at all.
std::optional<acl::CallerOrigin> origin_of(std::string_view address) {
  // The web view reports addresses in their serialized form, so the local origin's prefix tells at once.
  if (address.starts_with(local_page_prefix)) return acl::CallerOrigin::local();
  auto parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  if (is_local_url(*parsed)) return acl::CallerOrigin::local();
  return acl::CallerOrigin::remote(std::move(*parsed));
}

}  // namespace

CommandBridge::CommandBridge(const Context& context, InvokeHandler handler, std::vector<std::unique_ptr<Module>> modules)
    : context_(context), handler_(std::move(handler)), modules_(std::move(modules)), key_(make_invoke_key()) {}

void CommandBridge::on_message(PageMessage message, Caller caller) {
  auto refuse = [&] { message.reply.reject(std::string(answers::channel_refused)); };
  if (!message.from_main_frame) return refuse();
  auto body = nlohmann::json::parse(message.body, nullptr, false);
  if (!body.is_object()) return refuse();
  auto key = body.find("k");
  if (key == body.end() || !key->is_string() || !invoke_key_matches(key_, key->get_ref<const std::string&>())) {
    return refuse();
  }
  auto name = body.find("c");
  if (name == body.end() || !name->is_string()) return refuse();

  InvokePayload payload = nlohmann::json::object();
  if (auto bytes = body.find("b"); bytes != body.end()) {
    auto decoded = bytes->is_string() ? decode_base64(bytes->get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) return message.reply.reject(std::string(bad_bytes_text));
    payload = std::move(*decoded);
  } else if (auto args = body.find("a"); args != body.end()) {
    payload = std::move(*args);
  }
  on_call(std::move(name->get_ref<std::string&>()), std::move(payload), std::move(caller), std::move(message.reply));
}

void CommandBridge::on_call(std::string name, InvokePayload payload, Caller caller, Responder responder) {
  // The channel's own fetch command is the framework's plumbing, never the access table's business.
  if (name == channel::fetch_channel_command) return fetch_channel(payload, std::move(responder));

  // The table never changes once built, so deciding needs no lock.
  std::optional<acl::AdmittedGrants> grants;
  if (auto origin = origin_of(caller.webview.address)) {
    const std::string& label = caller.webview.label;
    grants = acl::admit_command_call(context_.access_table, name, label, label, *origin);
  }
  if (!grants) return responder.reject(acl::acl_refusal(name));

  InvokeRequest request{
      .name = std::move(name),
      .payload = std::move(payload),
      .webview = std::move(caller.webview),
      .app = std::move(caller.app),
      .responder = std::move(responder),
      .grants = *grants,
  };

  std::string_view page_name = request.name;
  if (page_name.starts_with(plugin_prefix)) {
    std::string_view rest = page_name.substr(plugin_prefix.size());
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
  if (!handled && !request.responder.answered()) request.responder.reject(answers::command_not_found(request.name));
}

void CommandBridge::fetch_channel(const InvokePayload& payload, Responder responder) {
  auto id = args::required<std::uint64_t>(channel::fetch_channel_command, payload, "id");
  if (!id) return responder.reject(id.error());
  if (*id <= UINT32_MAX) {
    if (auto data = channels_.take(static_cast<std::uint32_t>(*id))) return responder.resolve(std::move(*data));
  }
  responder.reject(std::string(no_channel_data_text) + std::to_string(*id));
}

}  // namespace zv::fw
