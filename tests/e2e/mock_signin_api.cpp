#include "tests/e2e/mock_signin_api.h"

#include <thread>

#include <nlohmann/json.hpp>

namespace zv::e2e {
namespace {

using nlohmann::json;

std::optional<std::string> member(const std::string& body, const char* name) {
  const json value = json::parse(body, nullptr, false);
  if (!value.is_object() || !value.contains(name) || !value[name].is_string()) return std::nullopt;
  return value[name].get<std::string>();
}

}  // namespace

MockSigninApi::MockSigninApi(test::HttpsServer& server, std::string handoff_page) {
  server.on("POST", "/api/auth/refresh", [this](const test::RecordedRequest& r) { return refresh(r); });
  server.on("POST", "/api/sso/ticket", [this](const test::RecordedRequest& r) { return ticket(r); });
  server.on("POST", "/api/sso/client-session",
            [this](const test::RecordedRequest& r) { return client_session(r); });
  server.on("POST", "/api/auth/logout", test::Reply::json(200, "{}"));
  server.on("GET", "/api/sso/session", test::Reply::text(200, "text/html", std::move(handoff_page)));
}

void MockSigninApi::accept_refresh_token(const std::string& refresh_token, const std::string& user_id) {
  std::lock_guard lock(mutex_);
  refresh_tokens_[refresh_token] = user_id;
  secrets_.insert({refresh_token, user_id});
}

void MockSigninApi::accept_access_token(const std::string& access_token, const std::string& user_id) {
  std::lock_guard lock(mutex_);
  access_tokens_[access_token] = user_id;
  secrets_.insert({access_token, user_id});
}

void MockSigninApi::accept_ticket(const std::string& ticket, const std::string& user_id) {
  std::lock_guard lock(mutex_);
  tickets_[ticket] = user_id;
  secrets_.insert({ticket, user_id});
}

void MockSigninApi::set(Behaviour behaviour) {
  std::lock_guard lock(mutex_);
  behaviour_ = behaviour;
}

std::vector<std::string> MockSigninApi::issued_refresh_tokens() const {
  std::lock_guard lock(mutex_);
  return issued_refresh_;
}

std::size_t MockSigninApi::refused_count() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

std::vector<std::string> MockSigninApi::secrets() const {
  std::lock_guard lock(mutex_);
  return {secrets_.begin(), secrets_.end()};
}

std::string MockSigninApi::issue(const std::string& kind) {
  std::string secret = kind + "." + std::to_string(++serial_) + ".SECRET-0123456789_";
  secrets_.insert(secret);
  return secret;
}

test::Reply MockSigninApi::refused() {
  ++refused_;
  return test::Reply::json(401, "{}");
}

test::Reply MockSigninApi::refresh(const test::RecordedRequest& request) {
  std::unique_lock lock(mutex_);
  const Behaviour behaviour = behaviour_;
  lock.unlock();
  std::this_thread::sleep_for(behaviour.latency);
  lock.lock();
  if (behaviour.refresh_status != 200) {
    if (behaviour.refresh_status == 401) return refused();
    return test::Reply::json(behaviour.refresh_status, "{}");
  }
  const auto presented = member(request.body, "refreshToken");
  const auto known = presented ? refresh_tokens_.find(*presented) : refresh_tokens_.end();
  if (known == refresh_tokens_.end()) return refused();
  const std::string user = known->second;
  if (behaviour.refresh_tokens_are_one_time) refresh_tokens_.erase(known);
  const std::string access = issue("at");
  access_tokens_[access] = user;
  std::string renewed = behaviour.short_refresh_token ? "rt.short" : issue("rt");
  secrets_.insert(renewed);
  if (!behaviour.short_refresh_token) {
    refresh_tokens_[renewed] = user;
    issued_refresh_.push_back(renewed);
  }
  return test::Reply::json(200, json{{"token", access}, {"refreshToken", renewed}}.dump());
}

test::Reply MockSigninApi::ticket(const test::RecordedRequest& request) {
  std::unique_lock lock(mutex_);
  const Behaviour behaviour = behaviour_;
  lock.unlock();
  std::this_thread::sleep_for(behaviour.latency);
  lock.lock();
  if (behaviour.ticket_status != 200) {
    if (behaviour.ticket_status == 401) return refused();
    return test::Reply::json(behaviour.ticket_status, "{}");
  }
  const std::string authorization = request.header("Authorization").value_or("");
  const std::string bearer = "Bearer ";
  const auto known = authorization.starts_with(bearer)
                         ? access_tokens_.find(authorization.substr(bearer.size()))
                         : access_tokens_.end();
  if (known == access_tokens_.end()) return refused();
  const std::string user = known->second;
  access_tokens_.erase(known);
  const std::string ticket = issue("tk");
  tickets_[ticket] = user;
  return test::Reply::json(200, json{{"ticket", ticket}}.dump());
}

test::Reply MockSigninApi::client_session(const test::RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  const auto presented = member(request.body, "ticket");
  const auto known = presented ? tickets_.find(*presented) : tickets_.end();
  if (known == tickets_.end()) return refused();
  const std::string user = known->second;
  tickets_.erase(known);
  const std::string access = issue("at");
  const std::string renewed = issue("rt");
  refresh_tokens_[renewed] = user;
  issued_refresh_.push_back(renewed);
  return test::Reply::json(
      200, json{{"user", {{"id", user}}}, {"token", access}, {"refreshToken", renewed}}.dump());
}

}  // namespace zv::e2e
