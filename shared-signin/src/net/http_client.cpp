#include "shared-signin/src/net/http_client.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include <curl/curl.h>

#include "shared-signin/src/api_endpoint.h"
#include "shared-signin/src/net/curl_global.h"
#include "shared-signin/src/net/http_reply_access.h"
#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSigninUserAgent = "ZelviDesktop-Signin/0.1.0";
// The API's replies are a few small members; a body beyond this ends its transfer, which then reads as a
// bad reply, so that a peer cannot make the client hold an unbounded reply in memory.
constexpr std::size_t kMaxReplyBody = std::size_t{1} << 20;

// HTTP field values cannot carry control characters other than tab, nor DEL. Bytes from 0x80 up are
// allowed and go out as they are.
bool can_be_header_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

// The system's bundle, which libcurl would load by default, followed by the extra authorities, so that
// the extra file adds to the system's trust instead of replacing it. When the extra file cannot be read
// the client keeps the system's trust alone: nothing is trusted that the machine does not trust.
void add_extra_trust(CURL* easy) {
  const std::string extra_path(api_extra_ca_file());
  if (extra_path.empty()) return;
  const auto extra = read_whole_file(extra_path);
  if (!extra) return;
  std::string bundle;
  char* system_bundle = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &system_bundle) == CURLE_OK && system_bundle != nullptr) {
    if (auto text = read_whole_file(system_bundle)) bundle = std::move(*text);
  }
  bundle.push_back('\n');
  bundle.append(*extra);
  curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}

void free_header_list(curl_slist* list) noexcept {
  for (curl_slist* item = list; item != nullptr; item = item->next) {
    secure_wipe(item->data, std::strlen(item->data));
  }
  curl_slist_free_all(list);
}

}  // namespace

ClientSettings ClientSettings::standard() {
  return ClientSettings{kSigninUserAgent, std::chrono::seconds(4), std::chrono::seconds(8)};
}

ClientSettings ClientSettings::fallback() {
  return ClientSettings{std::nullopt, std::nullopt, std::chrono::seconds(30)};
}

// One easy handle driven through a multi handle of its own, so that the calling thread can stop between
// the reply's head and its body and time each phase with its own deadline.
struct HttpClient::Impl {
  ClientSettings settings;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;

  // The transfer in progress, if any, and its number: a reply acts only on its own transfer.
  unsigned long transfer_number = 0;
  bool attached = false;
  bool head_complete = false;
  bool finished = false;
  bool succeeded = false;
  curl_slist* header_list = nullptr;
  WipedString request_body;
  WipedString response_body;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    detach();
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line == "\r\n" || line == "\n") {
      // The blank line after a head: final unless it closed an interim 1xx reply.
      long status = 0;
      curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 200) self->head_complete = true;
    }
    return length;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    const std::size_t length = size * count;
    // Returning less than was given makes libcurl end the transfer as failed.
    if (length > kMaxReplyBody - self->response_body.size()) return 0;
    self->response_body.append(data, length);
    return length;
  }

  // Runs the transfer until it ends or, with until_head, until its head is complete. False when the
  // deadline came first.
  bool drive(Clock::time_point deadline, bool until_head) {
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) return fail();
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          finished = true;
          succeeded = message->data.result == CURLE_OK;
        }
      }
      if (finished || (until_head && head_complete)) return true;
      const auto now = Clock::now();
      if (now >= deadline) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      const int wait_ms = static_cast<int>(std::min<long long>(left, 1000));
      if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) return fail();
    }
  }

  bool fail() {
    finished = true;
    succeeded = false;
    return true;
  }

  // Ends the transfer in progress (an unfinished one loses its connection) and zeroes what it carried.
  void detach() noexcept {
    if (attached) {
      curl_multi_remove_handle(multi, easy);
      attached = false;
    }
    if (header_list != nullptr) {
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
      free_header_list(header_list);
      header_list = nullptr;
    }
    secure_wipe(request_body);
    secure_wipe(response_body);
    head_complete = finished = succeeded = false;
  }
};

HttpClient http_client() {
  if (auto client = HttpClient::build(ClientSettings::standard())) return std::move(*client);
  if (auto client = HttpClient::build(ClientSettings::fallback())) {
    client->fallback_ = true;
    return std::move(*client);
  }
  return HttpClient(nullptr, true);
}

std::optional<HttpClient> HttpClient::build(const ClientSettings& settings) {
  if (!curl_ready()) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  impl->multi = curl_multi_init();
  impl->easy = curl_easy_init();
  if (impl->multi == nullptr || impl->easy == nullptr) return std::nullopt;

  CURL* easy = impl->easy;
  bool applied = true;
  auto set = [&](CURLoption option, auto value) {
    applied = applied && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  // No signals: the client runs on threads that are not the program's own.
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, &Impl::on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(impl.get()));
  set(CURLOPT_WRITEFUNCTION, &Impl::on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(impl.get()));
  if (settings.user_agent) set(CURLOPT_USERAGENT, settings.user_agent->c_str());
  if (settings.connect_timeout)
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout->count()));
  if (!applied) return std::nullopt;
  add_extra_trust(easy);
  return HttpClient(std::move(impl), false);
}

HttpClient::HttpClient(std::unique_ptr<Impl> impl, bool fallback) noexcept
    : impl_(std::move(impl)), fallback_(fallback) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

std::expected<HttpReply, NetError> HttpClient::post_json(std::string_view path, std::string_view json_body,
                                                         std::optional<std::string_view> bearer_token) {
  if (impl_ == nullptr) return std::unexpected(NetError::Unavailable);
  Impl& transfer = *impl_;
  transfer.detach();
  // A token that cannot be a header value never reaches the network.
  if (bearer_token && !can_be_header_value(*bearer_token)) return std::unexpected(NetError::Unavailable);

  bool ready = true;
  auto add_header = [&](const char* line) {
    curl_slist* list = curl_slist_append(transfer.header_list, line);
    if (list == nullptr) ready = false;
    else transfer.header_list = list;
  };
  add_header("Content-Type: application/json");
  add_header("Expect:");  // no interim 100 reply for larger bodies
  if (bearer_token) {
    WipedString line;
    line.reserve(32 + bearer_token->size());
    line.append("Authorization: Bearer ").append(*bearer_token);
    add_header(line.c_str());
    secure_wipe(line);
  }
  transfer.request_body.assign(json_body);

  std::string url(api_base());
  url.append(path);
  CURL* easy = transfer.easy;
  ready = ready && curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
          curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.request_body.data()) == CURLE_OK &&
          curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(transfer.request_body.size())) == CURLE_OK &&
          curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.header_list) == CURLE_OK;
  if (!ready || curl_multi_add_handle(transfer.multi, easy) != CURLM_OK) {
    transfer.detach();
    return std::unexpected(NetError::Unavailable);
  }
  transfer.attached = true;
  ++transfer.transfer_number;

  // Connecting, sending and the reply's head share one deadline; connecting has its own shorter one.
  const auto deadline = Clock::now() + transfer.settings.reply_timeout;
  if (!transfer.drive(deadline, true) || !transfer.head_complete) {
    transfer.detach();
    return std::unexpected(NetError::Unavailable);
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return HttpReply(&transfer, transfer.transfer_number, status);
}

HttpReply::HttpReply(HttpReply&& other) noexcept
    : client_(std::exchange(other.client_, nullptr)), transfer_(other.transfer_), status_(other.status_) {}

HttpReply& HttpReply::operator=(HttpReply&& other) noexcept {
  if (this != &other) {
    if (HttpClient::Impl* own = transfer()) own->detach();
    client_ = std::exchange(other.client_, nullptr);
    transfer_ = other.transfer_;
    status_ = other.status_;
  }
  return *this;
}

HttpReply::~HttpReply() {
  if (HttpClient::Impl* own = transfer()) own->detach();
}

HttpClient::Impl* HttpReply::transfer() const noexcept {
  if (client_ == nullptr || !client_->attached || client_->transfer_number != transfer_) return nullptr;
  return client_;
}

const WipedString* HttpReplyAccess::read_body(HttpReply& reply,
                                              std::chrono::steady_clock::time_point deadline) {
  HttpClient::Impl* transfer = reply.transfer();
  if (transfer == nullptr) return nullptr;
  if (!transfer->finished && !transfer->drive(deadline, false)) return nullptr;
  if (!transfer->succeeded) return nullptr;
  return &transfer->response_body;
}

std::chrono::milliseconds HttpReplyAccess::reply_timeout(const HttpReply& reply) {
  return reply.client_ != nullptr ? reply.client_->settings.reply_timeout : std::chrono::milliseconds(0);
}

}  // namespace zv::signin
