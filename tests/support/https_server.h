#pragma once
// A real HTTPS server on loopback for tests: 127.0.0.1 and, where the machine has it, [::1], both on one
// port chosen when the server starts. Its certificate is made for this server alone, signed by an
// authority of its own whose PEM file the client under test can be told to trust; the certificate names
// "localhost", "*.zelvi.localhost", "app.zelvi.localhost", 127.0.0.1 and ::1.
//
// Replies are chosen per method and path; every request is recorded. Replies can be held back, can never
// come, or can stop in the middle of their body; stop() (and the destructor) releases every held reply at
// once, so a test ends promptly whatever its server was doing.
//
// The server ignores SIGPIPE for the whole process: a client that gives up on a held reply must not kill
// the test when the server finally writes to it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::test {

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent: path and query
  // Names as sent, sorted by name without regard to case (the server's parser keeps no other order);
  // values as parsed, without the blanks around them.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of the header `name` (any case), or nothing.
  std::optional<std::string> header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

struct Reply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type and Content-Length

  // Nothing is sent for this long (cut short by stop()).
  std::chrono::milliseconds head_delay{0};
  // Nothing is ever sent: the request is held until stop().
  bool never_answer = false;
  // The head (whose Content-Length counts the whole body) and the first `body_prefix` bytes go out at
  // once; the rest follows after `body_delay`, or never with `body_never_finishes`.
  std::optional<std::size_t> body_prefix;
  std::chrono::milliseconds body_delay{0};
  bool body_never_finishes = false;

  static Reply json(int status, std::string body);
  static Reply text(int status, std::string content_type, std::string body);
};

using Handler = std::function<Reply(const RecordedRequest&)>;

class HttpsServer {
 public:
  // Starts serving before it returns; a server that cannot start fails the test and aborts it. With a
  // `fixed_port` it serves that port (the default https port for pages whose addresses carry none).
  explicit HttpsServer(int fixed_port = 0);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Requests with exactly this method and path (the query aside) get the handler's reply.
  void on(std::string method, std::string path, Handler handler);
  void on(std::string method, std::string path, Reply reply);
  // Requests that no route matches; without it they get an empty 404.
  void otherwise(Handler handler);

  int port() const noexcept;
  bool has_ipv6() const noexcept;
  // The authority's certificate, the one to trust.
  const std::string& ca_pem_path() const noexcept;
  // The server's certificate followed by the authority's, and its private key.
  const std::string& cert_pem_path() const noexcept;
  const std::string& key_pem_path() const noexcept;
  // "https://<host>:<port>"; an IPv6 literal is given in brackets.
  std::string url(std::string_view host = "127.0.0.1") const;

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  // Waits until at least `count` requests have arrived; false when the time ran out first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

  // Releases held replies, closes the listeners and joins the server threads. Idempotent.
  void stop();
  // After stop(): serves again, on the same port with the same certificate, routes and records.
  void restart();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zv::test
