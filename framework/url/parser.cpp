// The basic URL parser: the standard's state machine, run over the bytes of valid UTF-8 text. Every
// decision of the machine is on ASCII, and a non-ASCII code point is percent-encoded byte by byte, so
// walking bytes gives the same result as walking code points.
#include <algorithm>
#include <string>

#include "framework/url/percent_encode.h"
#include "framework/url/url.h"
#include "text/utf8.h"

namespace zv::url {
namespace {

constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_alphanumeric(int c) { return is_alpha(c) || is_digit(c); }
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (to_lower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The input as the state machine reads it: trimmed of leading and trailing C0 controls and spaces (only
// when parsing afresh), without tabs and newlines, and valid UTF-8. Copies only when something changes.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  }
  bool has_tab_or_newline = false;
  bool ascii = true;
  for (char c : input) {
    if (is_tab_or_newline(c)) has_tab_or_newline = true;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  const bool valid = ascii || text::utf8::is_valid(input);
  if (!has_tab_or_newline && valid) return input;
  if (has_tab_or_newline) {
    storage.reserve(input.size());
    for (char c : input) {
      if (!is_tab_or_newline(c)) storage.push_back(c);
    }
  } else {
    storage.assign(input);
  }
  if (!valid) storage = text::utf8::to_valid(storage);
  return storage;
}

class Parser {
 public:
  Parser(std::string_view input, const Url* base, Url& url, std::optional<State> state_override)
      : input_(input),
        base_(base),
        url_(url),
        override_(state_override),
        state_(state_override.value_or(State::SchemeStart)) {}

  // The standard's "return" is success, "return failure" is failure.
  bool run();

 private:
  int at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < input_.size() ? static_cast<unsigned char>(input_[i])
                                                                 : kEof;
  }
  // The text after the current position.
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? input_.substr(next) : std::string_view{};
  }
  std::size_t here() const { return static_cast<std::size_t>(pointer_); }
  // The text from the current position on.
  std::string_view rest() const {
    return here() < input_.size() ? input_.substr(here()) : std::string_view{};
  }
  bool special() const { return url_.is_special(); }
  // The end of the run of bytes from the current position on that the current state treats alike:
  // none of them is in `stops`, nor a backslash when the URL is special. Taking such a run at once
  // gives what taking its bytes one by one gives.
  std::size_t run_end(std::string_view stops) const {
    std::size_t end = here();
    const bool backslash_stops = special();
    while (end < input_.size()) {
      const char ch = input_[end];
      if (stops.find(ch) != std::string_view::npos || (backslash_stops && ch == '\\')) break;
      ++end;
    }
    return end;
  }
  // Takes the run [pointer, end) and leaves the pointer on its last byte.
  std::string_view take_run(std::size_t end) {
    const std::string_view run = input_.substr(here(), end - here());
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
    return run;
  }
  // EOF, '/' and, in a special URL, '\': what ends an authority, a host or a path segment.
  bool is_end_of_segment(int c) const { return c == kEof || c == '/' || (special() && c == '\\'); }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }
  void set_path_from_base() {
    url_.path = base_->path;
    url_.opaque_path = base_->opaque_path;
  }
  void start_query() {
    url_.query.emplace();
    state_ = State::Query;
  }
  void start_fragment() {
    url_.fragment.emplace();
    state_ = State::Fragment;
  }
  // Parses the buffer as the URL's host and empties it; false when it is not a host.
  bool take_host_from_buffer() {
    auto host = parse_host(buffer_, !special());
    if (!host) return false;
    url_.host = std::move(host);
    buffer_.clear();
    return true;
  }

  std::string_view input_;
  const Url* base_;
  Url& url_;
  std::optional<State> override_;
  State state_;
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

bool Parser::run() {
  for (;; ++pointer_) {
    const int c = at(pointer_);
    switch (state_) {
      case State::SchemeStart:
        if (is_alpha(c)) {
          buffer_.push_back(to_lower(c));
          state_ = State::Scheme;
        } else if (!override_) {
          state_ = State::NoScheme;
          --pointer_;
        } else {
          return false;
        }
        break;

      case State::Scheme:
        if (is_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer_.push_back(to_lower(c));
        } else if (c == ':') {
          if (override_) {
            if (special() != is_special_scheme(buffer_)) return true;
            if ((url_.has_credentials() || url_.port) && buffer_ == "file") return true;
            if (url_.scheme == "file" && url_.host && url_.host->empty()) return true;
          }
          url_.scheme = std::move(buffer_);
          buffer_.clear();
          if (override_) {
            if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
            return true;
          }
          if (url_.scheme == "file") {
            state_ = State::File;
          } else if (special() && base_ && base_->scheme == url_.scheme) {
            state_ = State::SpecialRelativeOrAuthority;
          } else if (special()) {
            state_ = State::SpecialAuthoritySlashes;
          } else if (remaining().starts_with('/')) {
            state_ = State::PathOrAuthority;
            ++pointer_;
          } else {
            url_.path.clear();
            url_.opaque_path.emplace();
            state_ = State::OpaquePath;
          }
        } else if (!override_) {
          buffer_.clear();
          state_ = State::NoScheme;
          pointer_ = -1;  // start over from the first code point
        } else {
          return false;
        }
        break;

      case State::NoScheme:
        if (!base_ || (base_->has_opaque_path() && c != '#')) return false;
        if (base_->has_opaque_path()) {
          url_.scheme = base_->scheme;
          set_path_from_base();
          url_.query = base_->query;
          start_fragment();
        } else if (base_->scheme != "file") {
          state_ = State::Relative;
          --pointer_;
        } else {
          state_ = State::File;
          --pointer_;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining().starts_with('/')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = State::Relative;
          --pointer_;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::Relative:
        url_.scheme = base_->scheme;
        if (c == '/' || (special() && c == '\\')) {
          state_ = State::RelativeSlash;
        } else {
          copy_authority_from_base();
          set_path_from_base();
          url_.query = base_->query;
          if (c == '?') {
            start_query();
          } else if (c == '#') {
            start_fragment();
          } else if (c != kEof) {
            url_.query.reset();
            shorten_path(url_);
            state_ = State::Path;
            --pointer_;
          }
        }
        break;

      case State::RelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state_ = State::Authority;
        } else {
          copy_authority_from_base();
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::SpecialAuthoritySlashes:
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining().starts_with('/')) {
          ++pointer_;
        } else {
          --pointer_;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state_ = State::Authority;
          --pointer_;
        }
        break;

      case State::Authority:
        if (c == '@') {
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (char ch : buffer_) {
            if (ch == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_percent_encoded(password_token_seen_ ? url_.password : url_.username,
                                   std::string_view(&ch, 1), EncodeSet::Userinfo);
          }
          buffer_.clear();
        } else if (is_end_of_segment(c) || c == '?' || c == '#') {
          if (at_sign_seen_ && buffer_.empty()) return false;
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::Host;
        } else {
          buffer_ += take_run(run_end("@/?#"));
        }
        break;

      case State::Host:
      case State::Hostname:
        if (override_ && url_.scheme == "file") {
          --pointer_;
          state_ = State::FileHost;
        } else if (c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return false;
          if (override_ == State::Hostname) return false;
          if (!take_host_from_buffer()) return false;
          state_ = State::Port;
        } else if (is_end_of_segment(c) || c == '?' || c == '#') {
          --pointer_;
          if (special() && buffer_.empty()) return false;
          if (override_ && buffer_.empty() && (url_.has_credentials() || url_.port)) return false;
          if (!take_host_from_buffer()) return false;
          state_ = State::PathStart;
          if (override_) return true;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_.push_back(static_cast<char>(c));
          if (c != '[' && c != ']') {
            // The rest of a plain run; c itself may be a ':' inside brackets, so it was taken alone.
            ++pointer_;
            buffer_ += take_run(run_end(":[]/?#"));
          }
        }
        break;

      case State::Port:
        if (is_digit(c)) {
          buffer_.push_back(static_cast<char>(c));
        } else if (is_end_of_segment(c) || c == '?' || c == '#' || override_) {
          if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer_) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              if (port > 65535) return false;
            }
            if (port == default_port(url_.scheme)) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
            if (override_) return true;
          }
          if (override_) return false;
          state_ = State::PathStart;
          --pointer_;
        } else {
          return false;
        }
        break;

      case State::File:
        url_.scheme = "file";
        url_.host.emplace();
        if (c == '/' || c == '\\') {
          state_ = State::FileSlash;
        } else if (base_ && base_->scheme == "file") {
          url_.host = base_->host;
          set_path_from_base();
          url_.query = base_->query;
          if (c == '?') {
            start_query();
          } else if (c == '#') {
            start_fragment();
          } else if (c != kEof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(rest())) {
              shorten_path(url_);
            } else {
              url_.path.clear();
            }
            state_ = State::Path;
            --pointer_;
          }
        } else {
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state_ = State::FileHost;
        } else {
          if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(rest()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path[0])) {
              url_.path.push_back(base_->path[0]);
            }
          }
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          if (!override_ && is_windows_drive_letter(buffer_)) {
            // "file://c:/" names a drive, not a host; the buffer becomes the first path segment.
            state_ = State::Path;
          } else if (buffer_.empty()) {
            url_.host.emplace();
            if (override_) return true;
            state_ = State::PathStart;
          } else {
            auto host = parse_host(buffer_, !special());
            if (!host) return false;
            if (*host == "localhost") host->clear();
            url_.host = std::move(host);
            if (override_) return true;
            buffer_.clear();
            state_ = State::PathStart;
          }
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        if (special()) {
          state_ = State::Path;
          if (c != '/' && c != '\\') --pointer_;
        } else if (!override_ && c == '?') {
          start_query();
        } else if (!override_ && c == '#') {
          start_fragment();
        } else if (c != kEof) {
          state_ = State::Path;
          if (c != '/') --pointer_;
        } else if (override_ && !url_.host) {
          url_.path.emplace_back();
        }
        break;

      case State::Path:
        if (is_end_of_segment(c) || (!override_ && (c == '?' || c == '#'))) {
          const bool slash = c == '/' || (special() && c == '\\');
          if (is_double_dot_segment(buffer_)) {
            shorten_path(url_);
            if (!slash) url_.path.emplace_back();
          } else if (is_single_dot_segment(buffer_)) {
            if (!slash) url_.path.emplace_back();
          } else {
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_))
              buffer_[1] = ':';
            url_.path.push_back(std::move(buffer_));
          }
          buffer_.clear();
          if (c == '?') {
            start_query();
          } else if (c == '#') {
            start_fragment();
          }
        } else {
          append_percent_encoded(buffer_, take_run(run_end(override_ ? "/" : "/?#")), EncodeSet::Path);
        }
        break;

      case State::OpaquePath: {
        if (!url_.opaque_path) {
          url_.path.clear();
          url_.opaque_path.emplace();
        }
        std::string& path = *url_.opaque_path;
        if (c == '?' || c == '#') {
          // An opaque path never ends in a plain space, so that the URL reads back the same once its
          // query and fragment are gone: the space right before them is written "%20".
          if (!path.empty() && path.back() == ' ') path.replace(path.size() - 1, 1, "%20");
          if (c == '?') {
            start_query();
          } else {
            start_fragment();
          }
        } else if (c != kEof) {
          append_percent_encoded(path, take_run(std::min(input_.find_first_of("?#", here()), input_.size())),
                                 EncodeSet::C0Control);
        }
        break;
      }

      case State::Query:
        if ((!override_ && c == '#') || c == kEof) {
          if (!url_.query) url_.query.emplace();
          append_percent_encoded(*url_.query, buffer_,
                                 special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer_.clear();
          if (c == '#') start_fragment();
        } else {
          buffer_ += take_run(override_ ? input_.size() : std::min(input_.find('#', here()), input_.size()));
        }
        break;

      case State::Fragment:
        if (c != kEof) {
          if (!url_.fragment) url_.fragment.emplace();
          append_percent_encoded(*url_.fragment, take_run(input_.size()), EncodeSet::Fragment);
        }
        break;
    }
    if (at(pointer_) == kEof && pointer_ >= 0) break;
  }
  return true;
}

}  // namespace

bool basic_parse(std::string_view input, Url& url, State state_override) {
  std::string storage;
  const std::string_view prepared = prepare_input(input, false, storage);
  return Parser(prepared, nullptr, url, state_override).run();
}

std::optional<Url> basic_parse(std::string_view input, const Url* base) {
  std::string storage;
  const std::string_view prepared = prepare_input(input, true, storage);
  Url url;
  if (!Parser(prepared, base, url, std::nullopt).run()) return std::nullopt;
  return url;
}

std::optional<Url> parse(std::string_view input, const Url* base) { return basic_parse(input, base); }

}  // namespace zv::url
