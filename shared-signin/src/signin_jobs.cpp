#include "shared-signin/src/signin_jobs.h"

#include <string_view>
#include <utility>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/api_requests.h"
#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signin_failure.h"
#include "shared-signin/src/signin_log.h"
#include "text/white_space.h"

namespace zv::signin {
namespace {

constexpr std::string_view kMintWritten = "mint: shared record written";
constexpr std::string_view kMintFailed = "mint: ";
constexpr std::string_view kAdoptWritten = "adopt: shared record written";
constexpr std::string_view kAdoptFailed = "adopt: ";
constexpr std::string_view kForgetRemoved = "forget: record removed";
constexpr std::string_view kForgetNoRecord = "forget: no record";
constexpr std::string_view kForgetFailed = "forget: ";

using Outcome = std::expected<bool, SigninFailure>;

// Builds the record from the server's values and stores it; the vault is written only here, as the last
// step, so a failure anywhere before leaves the earlier record in place.
Outcome store_session(SigninContext& context, ClientSession& session) {
  const auto record = SharedRecord::create(session.user_id, session.refresh_token);
  if (!record) return std::unexpected(SigninFailure::NoVault);
  std::string text = record->to_json();
  const auto stored = vault_store(context.vault, text);
  secure_wipe(text);
  if (!stored) return std::unexpected(SigninFailure::NoVault);
  return true;
}

// Exchanges the ticket and stores the record, under the lock the caller holds.
Outcome adopt_with(SigninContext& context, std::string_view ticket) {
  auto session = exchange_ticket(context.client, ticket);
  if (!session) return std::unexpected(failure_from(session.error()));
  return store_session(context, *session);
}

// Writes the job's one log line: `done` on success, else `failed` followed by the code text.
JobResult finish(const Outcome& outcome, std::string_view done, std::string_view failed) {
  if (outcome) {
    signin_log(done);
    return *outcome;
  }
  signin_log(std::string(failed) + std::string(code_text(outcome.error())));
  return std::unexpected(outcome.error());
}

}  // namespace

JobResult mint_shared_record_job(std::filesystem::path dir, std::string access) {
  Outcome outcome = [&]() -> Outcome {
    SigninContext context = make_signin_context(std::move(dir));
    if (text::trim_white_space(access).empty()) return std::unexpected(SigninFailure::BadToken);
    const auto lock = acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return std::unexpected(SigninFailure::Busy);
    // The token goes to the API as the page gave it; only the emptiness test trims.
    auto ticket = mint_ticket(context.client, access);
    if (!ticket) return std::unexpected(failure_from(ticket.error()));
    Outcome adopted = adopt_with(context, *ticket);
    secure_wipe(*ticket);
    return adopted;  // the lock is released here, before anything is logged
  }();
  secure_wipe(access);
  return finish(outcome, kMintWritten, kMintFailed);
}

JobResult adopt_shared_record_job(std::filesystem::path dir, std::string ticket) {
  Outcome outcome = [&]() -> Outcome {
    SigninContext context = make_signin_context(std::move(dir));
    if (text::trim_white_space(ticket).empty()) return std::unexpected(SigninFailure::BadTicket);
    const auto lock = acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return std::unexpected(SigninFailure::Busy);
    return adopt_with(context, ticket);
  }();
  secure_wipe(ticket);
  return finish(outcome, kAdoptWritten, kAdoptFailed);
}

JobResult forget_shared_record_job(std::filesystem::path dir) {
  const Outcome outcome = [&] {
    SigninContext context = make_signin_context(std::move(dir));
    return sign_out_everywhere(context);
  }();
  return finish(outcome, outcome.value_or(false) ? kForgetRemoved : kForgetNoRecord, kForgetFailed);
}

}  // namespace zv::signin
