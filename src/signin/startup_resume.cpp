#include "src/signin/startup_resume.h"

#include <expected>
#include <utility>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/api_requests.h"
#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signin_log.h"
#include "shared-signin/src/signin_switch.h"
#include "shared-signin/src/signout_marker.h"
#include "shared-signin/src/url/handoff_url.h"
#include "shared-signin/src/url/return_path.h"
#include "shared-signin/src/vault.h"
#include "src/signin/last_seen_signout.h"

namespace zv::shell {
namespace {

constexpr std::string_view kStartOff = "start: off";
constexpr std::string_view kStartHandoff = "start: shared session \u2192 ticket hand-off";
constexpr std::string_view kStartOwnSignin = "start: own sign-in (";

// A refused credential is dead for every application, so the record goes; a failed delete changes
// nothing about the reason.
StartupReason refused_and_forgotten(signin::SigninContext& context) {
  (void)signin::vault_delete(context.vault);
  return StartupReason::Refused;
}

// Everything done under the device lock: the hand-off address, or why there is none.
std::expected<std::string, StartupReason> resume_under_lock(signin::SigninContext& context,
                                                            std::string_view start_address) {
  auto stored = signin::vault_load(context.vault);
  if (!stored) return std::unexpected(StartupReason::NoVault);
  if (!stored->has_value()) return std::unexpected(StartupReason::NoRecord);
  const signin::SharedRecord& record = **stored;

  auto renewed = signin::refresh_tokens(context.client, record.refresh_token());
  if (!renewed) {
    if (renewed.error() == signin::NetError::Refused) return std::unexpected(refused_and_forgotten(context));
    return std::unexpected(StartupReason::Offline);
  }

  const auto rotated = signin::SharedRecord::create(record.user_id(), renewed->refresh_token);
  if (!rotated) return std::unexpected(StartupReason::NoVault);
  std::string text = rotated->to_json();
  const auto stored_again = signin::vault_store(context.vault, text);
  signin::secure_wipe(text);
  if (!stored_again) return std::unexpected(StartupReason::NoVault);

  // From here on the vault holds the renewed refresh token, whatever the ticket request gives.
  auto ticket = signin::mint_ticket(context.client, renewed->access_token);
  if (!ticket) {
    if (ticket.error() == signin::NetError::Refused) return std::unexpected(refused_and_forgotten(context));
    return std::unexpected(StartupReason::Offline);
  }
  std::string address = signin::handoff_url(*ticket, signin::normalize_return_path(start_address));
  signin::secure_wipe(*ticket);
  return address;
}

}  // namespace

std::string_view startup_reason_text(StartupReason reason) noexcept {
  switch (reason) {
    case StartupReason::NoRecord: return "no-record";
    case StartupReason::Refused: return "refused";
    case StartupReason::Offline: return "offline";
    case StartupReason::Busy: return "busy";
    case StartupReason::NoVault: return "no-vault";
  }
  return "offline";
}

std::string resume_shared_session(std::string_view start_address) {
  if (!signin::shared_signin_enabled()) {
    signin::signin_log(kStartOff);
    return std::string(start_address);
  }
  signin::SigninContext context = signin::make_signin_context();
  // Taken before the lock: the watchers then act only on a sign-out newer than this start, whatever
  // the resumption gives.
  last_seen_signout.store(signin::read_signed_out_at(context.dir));

  const auto outcome = [&]() -> std::expected<std::string, StartupReason> {
    const auto lock = signin::acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return std::unexpected(StartupReason::Busy);
    return resume_under_lock(context, start_address);
  }();  // the lock is released here, after any deletion and before the log line

  if (outcome) {
    signin::signin_log(kStartHandoff);
    return *outcome;
  }
  signin::signin_log(std::string(kStartOwnSignin) + std::string(startup_reason_text(outcome.error())) + ")");
  return std::string(start_address);
}

}  // namespace zv::shell
