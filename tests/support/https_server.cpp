/*
 * Answers HTTPS requests on the loopback addresses with replies that a test scripts, and keeps a
 * record of each request. One State holds it all: the library's threads enter through serve(),
 * which records the request, picks a handler under the mutex and runs it unlocked, then sends,
 * delays or withholds the reply. The same condition variable wakes a test waiting for requests and
 * a reply being held back. Stopping therefore raises a flag and notifies before it joins the
 * threads, and a restart binds new listeners to the old port while routes, records and
 * certificates stay.
 */
#include "tests/support/https_server.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "tests/support/test_certificates.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void fail_to_start(const char* why) {
  std::fprintf(stderr, "test HTTPS server: %s\n", why);
  std::abort();
}

// Header names compare without regard to case. The sizes must match first, because strncasecmp
// looks at no more than a.size() bytes: "Host" would otherwise equal "Hostname".
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The server's parser adds these to the request's headers; they were not sent.
bool added_by_parser(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let two test servers
// of the same user share one port.
void listener_options(int socket) {
  // Lets restart() bind the same port while connections of the stopped listener linger in
  // TIME_WAIT.
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool machine_has_ipv6_loopback() {
  // A socket can be made even where ::1 is not configured, so the bind decides. The port stays 0,
  // so the kernel picks a free one.
  const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (probe < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return bound;
}

std::string make_private_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zv-https-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` is the finished path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) fail_to_start("cannot make a private directory");
  return pattern;
}

// A listener that can give back a port it bound but will not serve (the library keeps the socket
// until the listener runs and stops).
class Listener : public httplib::SSLServer {
 public:
  using httplib::SSLServer::SSLServer;

  void release_unserved_port() {
    // The exchange leaves the member invalid, so the descriptor is not closed a second time
    // through it.
    const int socket = svr_sock_.exchange(INVALID_SOCKET);
    if (socket != INVALID_SOCKET) ::close(socket);
  }
};

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  // The first match wins; a header sent with an empty value gives "", not nullopt.
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

std::size_t RecordedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(), [&](const auto& entry) {
    return same_name(entry.first, name);
  }));
}

Reply Reply::json(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

Reply Reply::text(int status, std::string content_type, std::string body) {
  Reply reply;
  reply.status = status;
  reply.content_type = std::move(content_type);
  reply.body = std::move(body);
  return reply;
}

struct HttpsServer::State {
  std::string dir;
  TestCertificateFiles files;
  int port = 0;
  std::unique_ptr<Listener> ipv4;
  std::unique_ptr<Listener> ipv6;
  std::vector<std::thread> threads;

  // Guards the two flags, the routes, the fallback and the records. The listeners, the threads and
  // the port are used without it, so stop() and restart() must not overlap.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  bool stopped = false;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  Handler fallback;
  std::vector<RecordedRequest> received;

  // Sleeps for `time` unless the server stops first; false when it stopped.
  bool pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value, true when stopping, hence the negation. If the
    // server is already stopping, this returns at once.
    return !changed.wait_for(lock, time, [&] { return stopping; });
  }

  void hold_until_stopped() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopping; });
  }

  Reply choose_reply(const RecordedRequest& request) {
    // The handler is copied under the lock and called after it is released, so it may itself call
    // on(), and a slow one does not block other requests. Handlers can run on several threads at
    // once and must guard what they share.
    Handler handler;
    {
      std::lock_guard lock(mutex);
      received.push_back(request);
      const auto route = routes.find({request.method, request.path});
      if (route != routes.end()) handler = route->second;
      else handler = fallback;
    }
    changed.notify_all();
    // Reached when no route matches and otherwise() has set no fallback.
    if (!handler) return Reply::text(404, "text/plain", "");
    return handler(request);
  }

  void serve(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest record{request.method, request.path, request.target, {}, request.body};
    for (const auto& [name, value] : request.headers) {
      if (!added_by_parser(name)) record.headers.emplace_back(name, value);
    }
    // Shared because the content provider below still reads the reply after serve() has returned.
    auto reply = std::make_shared<Reply>(choose_reply(record));

    if (reply->never_answer) {
      // Keeps this library thread busy until stop(); the request is already recorded, so a test
      // can wait for it.
      hold_until_stopped();
      response.status = 503;
      return;
    }
    if (reply->head_delay > 0ms && !pause(reply->head_delay)) {
      response.status = 503;
      return;
    }
    response.status = reply->status;
    for (const auto& [name, value] : reply->headers) response.headers.emplace(name, value);
    // Without a prefix the body goes out whole, and body_delay and body_never_finishes have no
    // effect.
    if (!reply->body_prefix) {
      response.set_content(reply->body, reply->content_type);
      return;
    }
    // The library calls the provider again with the offset reached so far. With the body "hello"
    // and a prefix of 2, the first call writes "he"; the second, at offset 2, waits for body_delay
    // and writes "llo". A prefix of 10 is cut to 5, so the first call sends everything and no
    // delay follows.
    const std::size_t prefix = std::min(*reply->body_prefix, reply->body.size());
    response.set_content_provider(reply->body.size(), reply->content_type,
                                  [this, reply, prefix](std::size_t offset, std::size_t,
                                                        httplib::DataSink& sink) {
                                    if (offset < prefix)
                                      return sink.write(reply->body.data() + offset, prefix - offset);
                                    if (reply->body_never_finishes) {
                                      hold_until_stopped();
                                      return false;
                                    }
                                    if (!pause(reply->body_delay)) return false;
                                    return sink.write(reply->body.data() + offset,
                                                      reply->body.size() - offset);
                                  });
  }

  std::unique_ptr<Listener> make_listener() {
    auto server = std::make_unique<Listener>(files.cert_pem.c_str(), files.key_pem.c_str());
    if (!server->is_valid()) fail_to_start("the TLS set-up failed");
    server->set_socket_options(listener_options);
    // Short idle times, so that stop() never waits long for a connection left open by a client.
    server->set_keep_alive_timeout(1);
    server->set_read_timeout(2, 0);
    server->set_write_timeout(5, 0);
    const std::string any = ".*";
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      serve(request, response);
    };
    // The library also sends HEAD requests to the Get handlers; choose_reply() then looks for a
    // route under "HEAD".
    server->Get(any, handler);
    server->Post(any, handler);
    server->Put(any, handler);
    server->Patch(any, handler);
    server->Delete(any, handler);
    server->Options(any, handler);
    return server;
  }

  void start_listening(Listener& server) {
    // The thread keeps a reference, so the Listener must live until the thread is joined; moving
    // its unique_ptr does not move it.
    threads.emplace_back([&server] { server.listen_after_bind(); });
    // stop() only reaches a server that is already running.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(1ms);
    if (!server.is_running()) fail_to_start("the listener did not start");
  }
};

HttpsServer::HttpsServer(int fixed_port) : state_(std::make_unique<State>()) {
  static std::once_flag ignore_sigpipe;
  // Writing to a connection that the client has closed would otherwise end the test process with
  // SIGPIPE. The setting is process-wide and outlasts this server.
  std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });

  State& state = *state_;
  state.dir = make_private_dir();
  auto files = make_test_certificates(state.dir);
  if (!files) fail_to_start("cannot make the certificates");
  state.files = std::move(*files);

  const bool want_ipv6 = machine_has_ipv6_loopback();
  // The port must be ours on both addresses: a name such as localhost may reach either.
  for (int attempt = 0; attempt < 50 && state.port == 0; ++attempt) {
    auto ipv4 = state.make_listener();
    const int port = fixed_port > 0 ? (ipv4->bind_to_port("127.0.0.1", fixed_port) ? fixed_port : -1)
                                    : ipv4->bind_to_any_port("127.0.0.1");
    // A fixed port that is taken gets no other number on the next round, so the search ends here.
    if (port <= 0 && fixed_port > 0) break;
    if (port <= 0) continue;
    std::unique_ptr<Listener> ipv6;
    if (want_ipv6) {
      ipv6 = state.make_listener();
      if (!ipv6->bind_to_port("::1", port)) {
        // If IPv4 got 40001 but ::1 has that port in use, 40001 is given back and the next round
        // starts with two new listeners.
        ipv4->release_unserved_port();
        continue;
      }
    }
    state.port = port;
    state.ipv4 = std::move(ipv4);
    state.ipv6 = std::move(ipv6);
  }
  if (state.port == 0) fail_to_start("no port was free on the loopback addresses");
  state.start_listening(*state.ipv4);
  if (state.ipv6) state.start_listening(*state.ipv6);
}

HttpsServer::~HttpsServer() {
  stop();
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(state_->dir, ignored);
}

void HttpsServer::stop() {
  State& state = *state_;
  {
    std::lock_guard lock(state.mutex);
    if (state.stopped) return;
    state.stopping = true;
    state.stopped = true;
  }
  // Must precede the joins: a thread in hold_until_stopped() would never return, and its listener
  // could not finish.
  state.changed.notify_all();
  if (state.ipv4) state.ipv4->stop();
  if (state.ipv6) state.ipv6->stop();
  for (auto& thread : state.threads) thread.join();
  state.threads.clear();
}

void HttpsServer::restart() {
  State& state = *state_;
  {
    std::lock_guard lock(state.mutex);
    if (!state.stopped) return;
    // Cleared before the listeners start, or each delayed reply would end at once with 503.
    state.stopping = false;
    state.stopped = false;
  }
  const bool ipv6 = state.ipv6 != nullptr;
  // Replacing the old listener is allowed because stop() has joined the thread that used it.
  state.ipv4 = state.make_listener();
  if (!state.ipv4->bind_to_port("127.0.0.1", state.port)) fail_to_start("the port is no longer free");
  state.ipv6.reset();
  if (ipv6) {
    state.ipv6 = state.make_listener();
    if (!state.ipv6->bind_to_port("::1", state.port)) fail_to_start("the port is no longer free");
  }
  state.start_listening(*state.ipv4);
  if (state.ipv6) state.start_listening(*state.ipv6);
}

void HttpsServer::on(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(state_->mutex);
  // A second call for the same method and path replaces the handler, also while the server runs.
  state_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpsServer::on(std::string method, std::string path, Reply reply) {
  on(std::move(method), std::move(path),
     [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void HttpsServer::otherwise(Handler handler) {
  std::lock_guard lock(state_->mutex);
  state_->fallback = std::move(handler);
}

int HttpsServer::port() const noexcept { return state_->port; }
bool HttpsServer::has_ipv6() const noexcept { return state_->ipv6 != nullptr; }
const std::string& HttpsServer::ca_pem_path() const noexcept { return state_->files.ca_pem; }
const std::string& HttpsServer::cert_pem_path() const noexcept { return state_->files.cert_pem; }
const std::string& HttpsServer::key_pem_path() const noexcept { return state_->files.key_pem; }

std::string HttpsServer::url(std::string_view host) const {
  const bool ipv6_literal = host.find(':') != std::string_view::npos;
  std::string url = "https://";
  if (ipv6_literal) url += '[';
  url += host;
  if (ipv6_literal) url += ']';
  return url + ":" + std::to_string(state_->port);
}

std::vector<RecordedRequest> HttpsServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

std::size_t HttpsServer::request_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->received.size();
}

bool HttpsServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // Counts all requests since construction, across restarts: with 2 recorded, a count of 3 waits
  // for one more. False means the time ran out.
  return state_->changed.wait_for(lock, timeout, [&] { return state_->received.size() >= count; });
}

}  // namespace zv::test
