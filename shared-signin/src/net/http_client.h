#pragma once
// The blocking HTTPS client of the sign-in API (libcurl). One client belongs to one sign-in operation: it is
// built fresh for it, never shared between threads or operations, and dropped with it.
//
// A request runs in two timed phases: sending it and waiting for the reply's status and headers (the reply
// time-out, with the connect time-out inside it for name resolution, TCP and TLS), then, only for a 2xx reply
// whose body the caller reads, reading that body (the reply time-out again, counted afresh).
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

struct ClientSettings {
  // Sent as "User-Agent"; none: the client sends no user agent of its own.
  std::optional<std::string> user_agent;
  // Name resolution, TCP and TLS together; none: only the reply time-out limits them.
  std::optional<std::chrono::milliseconds> connect_timeout;
  // Until the reply's status and headers, and again for reading a 2xx body.
  std::chrono::milliseconds reply_timeout{0};

  // "ZelviDesktop-Signin/0.1.0", 4 s to connect, 8 s to the reply's head, 8 s more for its body.
  static ClientSettings standard();
  // The HTTP client's defaults: no user agent, no connect time-out of its own, 30 s.
  static ClientSettings fallback();
};

class HttpClient;
class HttpReply;

// A new client with the standard settings, or, when those cannot be applied, the fallback client. Trust is
// the system's store plus, when api_extra_ca_file() names one, that PEM file's certificates. Cookies are
// neither stored nor sent; redirects are not followed. Requests go to api_base() followed by their path.
HttpClient http_client();

class HttpClient {
 public:
  // A client with exactly these settings, or nothing when they cannot be applied.
  static std::optional<HttpClient> build(const ClientSettings& settings);

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // Whether http_client() had to fall back to the default settings.
  bool is_fallback() const noexcept { return fallback_; }
  // False only when not even the fallback client could be built; every request then fails as unavailable.
  bool usable() const noexcept { return impl_ != nullptr; }

  // POST api_base() + path with "Content-Type: application/json" and the given JSON text, and, when a
  // bearer token is given, "Authorization: Bearer <token>". Waits for the reply's status and headers.
  // A bearer token holding a byte that a header value cannot carry (a control character other than tab,
  // or DEL) sends nothing. Every failure here is unavailable. The body buffer stays the caller's.
  std::expected<HttpReply, NetError> post_json(std::string_view path, std::string_view json_body,
                                               std::optional<std::string_view> bearer_token = std::nullopt);

  struct Impl;

 private:
  explicit HttpClient(std::unique_ptr<Impl> impl, bool fallback) noexcept;
  friend HttpClient http_client();

  std::unique_ptr<Impl> impl_;
  bool fallback_ = false;
};

// The reply of a request whose status and headers have arrived. Its body is read only by
// read_json_response; dropping the reply abandons an unread body (and the connection with it). A reply
// must not outlive its client. A client carries one transfer at a time: the next request ends the
// previous reply's transfer, whose reply then reads as a failed body.
class HttpReply {
 public:
  HttpReply(HttpReply&& other) noexcept;
  HttpReply& operator=(HttpReply&& other) noexcept;
  HttpReply(const HttpReply&) = delete;
  HttpReply& operator=(const HttpReply&) = delete;
  ~HttpReply();

  long status() const noexcept { return status_; }

 private:
  friend class HttpClient;
  friend struct HttpReplyAccess;
  HttpReply(HttpClient::Impl* client, unsigned long transfer, long status) noexcept
      : client_(client), transfer_(transfer), status_(status) {}
  // The client's transfer, while it is still this reply's one.
  HttpClient::Impl* transfer() const noexcept;

  HttpClient::Impl* client_ = nullptr;
  unsigned long transfer_ = 0;  // which of the client's transfers this reply is
  long status_ = 0;
};

}  // namespace zv::signin
