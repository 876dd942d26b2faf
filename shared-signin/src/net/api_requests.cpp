#include "shared-signin/src/net/api_requests.h"

#include <optional>
#include <utility>

#include "shared-signin/src/net/json_body.h"
#include "shared-signin/src/net/json_response.h"
#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/signin_try.h"

namespace zv::signin {
namespace {

constexpr std::string_view kRefreshPath = "/api/auth/refresh";
constexpr std::string_view kLogoutPath = "/api/auth/logout";
constexpr std::string_view kTicketPath = "/api/sso/ticket";
constexpr std::string_view kClientSessionPath = "/api/sso/client-session";
constexpr std::string_view kDesktopPanel = "sulo-desktop";
constexpr std::size_t kTicketMinBytes = 16;

// Sends the body and hands back the reply's head; a body that cannot be written sends nothing.
std::expected<HttpReply, NetError> post(HttpClient& client, std::string_view path, JsonBody body,
                                        std::optional<std::string_view> bearer_token = std::nullopt) {
  std::optional<WipedString> text = std::move(body).finish();
  if (!text) return std::unexpected(NetError::Unavailable);
  auto reply = client.post_json(path, *text, bearer_token);
  secure_wipe(*text);
  return reply;
}

std::expected<SecretJson, NetError> post_and_read(
    HttpClient& client, std::string_view path, JsonBody body,
    std::optional<std::string_view> bearer_token = std::nullopt) {
  auto reply = post(client, path, std::move(body), bearer_token);
  ZV_SIGNIN_TRY(reply);
  return read_json_response(std::move(*reply));
}

// The member `name` of a top-level object when it is a string; a value that is not an object has none.
const WipedString* string_member(const SecretJson& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const WipedString&>();
}

std::string copy_text(const WipedString& text) { return std::string(text.data(), text.size()); }

}  // namespace

RefreshedTokens::RefreshedTokens(std::string access_token, std::string refresh_token) noexcept
    : access_token(std::move(access_token)), refresh_token(std::move(refresh_token)) {}

RefreshedTokens::RefreshedTokens(RefreshedTokens&& other) noexcept
    : access_token(std::move(other.access_token)), refresh_token(std::move(other.refresh_token)) {
  secure_wipe(other.access_token);
  secure_wipe(other.refresh_token);
}

RefreshedTokens& RefreshedTokens::operator=(RefreshedTokens&& other) noexcept {
  if (this != &other) {
    secure_wipe(access_token);
    secure_wipe(refresh_token);
    access_token = std::move(other.access_token);
    refresh_token = std::move(other.refresh_token);
    secure_wipe(other.access_token);
    secure_wipe(other.refresh_token);
  }
  return *this;
}

RefreshedTokens::~RefreshedTokens() {
  secure_wipe(access_token);
  secure_wipe(refresh_token);
}

std::expected<RefreshedTokens, NetError> refresh_tokens(HttpClient& client, std::string_view refresh_token) {
  JsonBody body;
  body.add_string("refreshToken", refresh_token);
  const auto reply = post_and_read(client, kRefreshPath, std::move(body));
  ZV_SIGNIN_TRY(reply);
  const WipedString* token = string_member(*reply, "token");
  if (token == nullptr) return std::unexpected(NetError::BadReply);
  const WipedString* renewed = string_member(*reply, "refreshToken");
  if (renewed == nullptr) return std::unexpected(NetError::BadReply);
  return RefreshedTokens(copy_text(*token), copy_text(*renewed));
}

std::expected<void, NetError> logout(HttpClient& client, std::string_view refresh_token) {
  JsonBody body;
  body.add_bool("everywhere", true).add_string("refreshToken", refresh_token);
  auto reply = post(client, kLogoutPath, std::move(body));
  ZV_SIGNIN_TRY(reply);
  // Decided by the status alone; the body is never read and goes with the reply.
  if (const auto error = status_error(reply->status())) return std::unexpected(*error);
  return {};
}

std::expected<std::string, NetError> mint_ticket(HttpClient& client, std::string_view access_token) {
  JsonBody body;
  body.add_string("panel", kDesktopPanel);
  const auto reply = post_and_read(client, kTicketPath, std::move(body), access_token);
  ZV_SIGNIN_TRY(reply);
  const WipedString* ticket = string_member(*reply, "ticket");
  if (ticket == nullptr || ticket->size() < kTicketMinBytes) return std::unexpected(NetError::BadReply);
  return copy_text(*ticket);
}

std::expected<ClientSession, NetError> exchange_ticket(HttpClient& client, std::string_view ticket) {
  JsonBody body;
  body.add_string("ticket", ticket);
  const auto reply = post_and_read(client, kClientSessionPath, std::move(body));
  ZV_SIGNIN_TRY(reply);
  if (!reply->is_object()) return std::unexpected(NetError::BadReply);
  const auto user = reply->find("user");
  if (user == reply->end() || !user->is_object()) return std::unexpected(NetError::BadReply);
  const WipedString* user_id = string_member(*user, "id");
  if (user_id == nullptr || user_id->empty()) return std::unexpected(NetError::BadReply);
  const WipedString* token = string_member(*reply, "token");
  if (token == nullptr) return std::unexpected(NetError::BadReply);
  const WipedString* refresh_token = string_member(*reply, "refreshToken");
  if (refresh_token == nullptr) return std::unexpected(NetError::BadReply);
  return ClientSession(copy_text(*user_id), copy_text(*token), copy_text(*refresh_token));
}

}  // namespace zv::signin
