#include "src/signin/signin_commands.h"

#include <memory>
#include <string>
#include <utility>

#include "framework/invoke_args.h"
#include "framework/url/url.h"
#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/signin_failure.h"
#include "shared-signin/src/signin_log.h"
#include "shared-signin/src/signin_switch.h"
#include "shared-signin/src/signout_marker.h"
#include "shared-signin/src/vault.h"
#include "src/main/own_page_gate.h"
#include "src/main/panel_address.h"
#include "src/signin/last_seen_signout.h"
#include "src/signin/signin_job_runner.h"

namespace zv::shell {
namespace {

constexpr std::string_view kForgetHere = "forget: this app clears its cookies now";

fw::InvokeResult refused_by_gate() {
  return std::unexpected(std::string(code_text(signin::SigninFailure::No)));
}

fw::InvokeResult as_answer(signin::JobResult result) {
  if (result) return *result;
  return std::unexpected(std::string(code_text(result.error())));
}

// A job's answer goes straight to the page from the job's continuation.
JobAnswer answer_to(fw::Responder responder) {
  auto shared = std::make_shared<fw::Responder>(std::move(responder));
  return [shared](signin::JobResult result) { shared->answer(as_answer(std::move(result))); };
}

// The secret argument as the page sent it; the copy in the payload is zeroed, so only the job holds it.
std::expected<std::string, std::string> take_secret(fw::InvokeRequest& call, std::string_view key) {
  auto value = fw::args::required<std::string>(call, key);
  if (auto* payload = std::get_if<nlohmann::json>(&call.payload); payload && value && payload->is_object()) {
    if (auto found = payload->find(key); found != payload->end() && found->is_string())
      signin::secure_wipe(found->get_ref<std::string&>());
  }
  return value;
}

using SecretJob = signin::JobResult (*)(std::filesystem::path, std::string);

// Mint and share: the argument, the gate, the switch, then the job.
void run_secret_command(fw::InvokeRequest call, std::string_view key, SecretJob job) {
  auto secret = take_secret(call, key);
  if (!secret) return call.responder.reject(std::move(secret.error()));
  if (!is_own_page(call.webview.window)) return call.responder.answer(refused_by_gate());
  if (!signin::shared_signin_enabled()) {
    signin::secure_wipe(*secret);
    return call.responder.resolve(false);
  }
  run_signin_job([job, secret = std::move(*secret)](
                     std::filesystem::path dir) mutable { return job(std::move(dir), std::move(secret)); },
                 answer_to(std::move(call.responder)));
}

// What forget-here does after its job gave a boolean: this sign-out counts as handled, and the web
// session of the calling window goes now.
void drop_web_session_here(const fw::WindowHandle& window) {
  last_seen_signout.store(signin::read_signed_out_at(signin::signin_dir()));
  signin::signin_log(kForgetHere);
  (void)window.clear_browsing_data();
  if (const auto panel = url::parse(panel_address())) (void)window.navigate(panel->href());
}

}  // namespace

fw::InvokeResult zelvi_signin_state(fw::InvokeRequest& call) {
  if (!is_own_page(call.webview.window)) return refused_by_gate();
  bool signed_in = false;
  if (signin::shared_signin_enabled()) {
    const signin::SigninContext context = signin::make_signin_context();
    const auto record = signin::vault_load(context.vault);
    signed_in = record && record->has_value();
  }
  return nlohmann::json{{"signed_in", signed_in}};
}

void zelvi_signin_mint(fw::InvokeRequest call) {
  run_secret_command(std::move(call), "access", signin::mint_shared_record_job);
}

void zelvi_signin_share(fw::InvokeRequest call) {
  run_secret_command(std::move(call), "ticket", signin::adopt_shared_record_job);
}

void zelvi_signin_forget(fw::InvokeRequest call) { run_vault_job(answer_to(std::move(call.responder))); }

void zelvi_signin_forget_here(fw::InvokeRequest call) {
  if (!is_own_page(call.webview.window)) return call.responder.answer(refused_by_gate());
  auto responder = std::make_shared<fw::Responder>(std::move(call.responder));
  run_vault_job([responder, window = call.webview.window](signin::JobResult result) {
    if (result) drop_web_session_here(window);
    responder->answer(as_answer(std::move(result)));
  });
}

}  // namespace zv::shell
