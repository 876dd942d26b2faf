#include "shared-signin/src/net/client_session.h"

#include <utility>

#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {

ClientSession::ClientSession(std::string user_id, std::string token, std::string refresh_token) noexcept
    : user_id(std::move(user_id)), token(std::move(token)), refresh_token(std::move(refresh_token)) {}

ClientSession::ClientSession(ClientSession&& other) noexcept
    : user_id(std::move(other.user_id)),
      token(std::move(other.token)),
      refresh_token(std::move(other.refresh_token)) {
  // A moved-from short string keeps its characters in its own buffer.
  secure_wipe(other.user_id);
  secure_wipe(other.token);
  secure_wipe(other.refresh_token);
}

ClientSession& ClientSession::operator=(ClientSession&& other) noexcept {
  if (this != &other) {
    secure_wipe(user_id);
    secure_wipe(token);
    secure_wipe(refresh_token);
    user_id = std::move(other.user_id);
    token = std::move(other.token);
    refresh_token = std::move(other.refresh_token);
    secure_wipe(other.user_id);
    secure_wipe(other.token);
    secure_wipe(other.refresh_token);
  }
  return *this;
}

ClientSession::~ClientSession() {
  secure_wipe(user_id);
  secure_wipe(token);
  secure_wipe(refresh_token);
}

}  // namespace zv::signin
