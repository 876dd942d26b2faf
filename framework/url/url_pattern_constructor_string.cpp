// The constructor-string parser: "https://*.example.com:8080/path?query#hash" -> the dictionary form.
//
// It walks the lenient token list much as the URL parser walks code points, but only finds where each
// component's text begins and ends; the text is kept as written (canonicalization happens when each
// component is compiled). Text inside "{...}" never holds a component boundary, and ":name", "(...)"
// and "*" are single tokens, so "https://a.c:hmm.example.com:8080" keeps ":hmm" in the hostname.
#include "framework/url/url_pattern.h"
#include "framework/url/url_pattern_canonicalize.h"
#include "framework/url/url_pattern_component.h"
#include "framework/url/url_pattern_tokenizer.h"

namespace zv::url {
namespace {

using pattern::Token;
using pattern::TokenType;

constexpr std::string_view kNeedsBaseError =
    "invalid URL pattern: a pattern without a protocol needs a base URL";

// States follow the order of components in the text. Init and Authority only look ahead: they find
// out which component begins, then hand the same tokens to the next state. Like Done, they have no
// entry in field().
enum class State {
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done
};

// Walks the tokens once, with short rewinds. token_index_ is the token being examined, and
// component_start_ the token where the current component began. Init scans ahead for a ":" and
// Authority for an "@"; once the answer is known the index goes back to component_start_ and the
// tokens are read again in the right state. Text reaches result_ only through change_state().
class ConstructorStringParser {
 public:
  // Keeps a view: the text behind `input` must outlive run(). The strings in the result are
  // copies.
  explicit ConstructorStringParser(std::string_view input) : input_(input) {}

  // Call once per parser: the result is moved out and the indexes are not reset. The only error it
  // returns comes from compiling the protocol.
  std::expected<UrlPatternInit, std::string> run() {
    // The lenient policy never fails.
    tokens_ = pattern::tokenize(input_, pattern::TokenizePolicy::Lenient).value_or(std::vector<Token>{});
    // Keeps the list from being empty, since safe_token() returns tokens_.back().
    if (tokens_.empty()) tokens_.push_back(Token{TokenType::End, input_.size(), {}});

    while (token_index_ < tokens_.size()) {
      // Step for an ordinary token. rewind() and change_state() set it to 0, because they leave
      // token_index_ on a token that the new state has yet to examine.
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::End) {
        if (state_ == State::Init) {
          // No protocol: a relative pattern, starting with whichever component its first text begins.
          rewind();
          // "#x" goes to Hash and "?x" to Search, skipping the delimiter; other text goes to
          // Pathname with nothing skipped. Leaving Init fills in no empty components, so the ones
          // before stay unset and can come from the base URL.
          if (is_hash_prefix()) change_state(State::Hash, 1);
          else if (is_search_prefix()) change_state(State::Search, 1);
          else change_state(State::Pathname, 0);
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == State::Authority) {
          // No "@" was found: there is no username or password.
          rewind_and_set_state(State::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        // Stores the last component, which runs up to the End token, so a pattern needs no closing
        // delimiter.
        change_state(State::Done, 0);
        break;
      }

      // Groups are handled before the switch, so the tokens inside one never reach a state. The
      // depth counter copes with nested braces.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        // The Close token goes on to the switch, where it matches no test and is simply stepped
        // over.
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }

      switch (state_) {
        case State::Init:
          // Protocol starts again from the first token and stops at this same ":", this time
          // storing the text before it.
          if (is_protocol_suffix()) rewind_and_set_state(State::Protocol);
          break;
        case State::Protocol:
          if (is_protocol_suffix()) {
            // Whether the protocol can be special decides whether an authority follows without "//".
            if (auto computed = compute_protocol_matches_special_scheme(); !computed) {
              return std::unexpected(computed.error());
            }
            State next_state = State::Pathname;
            std::size_t skip = 1;
            if (next_is_authority_slashes()) {
              next_state = State::Authority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next_state = State::Authority;
            }
            change_state(next_state, skip);
          }
          break;
        case State::Authority:
          if (is_identity_terminator()) {
            rewind_and_set_state(State::Username);
          } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
            rewind_and_set_state(State::Hostname);
          }
          break;
        case State::Username:
          if (is_password_prefix()) change_state(State::Password, 1);
          else if (is_identity_terminator()) change_state(State::Hostname, 1);
          break;
        case State::Password:
          if (is_identity_terminator()) change_state(State::Hostname, 1);
          break;
        case State::Hostname:
          // In "[::1]:80" the colons between the brackets are at depth 1 and stay in the hostname;
          // the one after "]" is at depth 0 and starts the port.
          if (is_ipv6_open()) ++hostname_ipv6_bracket_depth_;
          else if (is_ipv6_close()) --hostname_ipv6_bracket_depth_;
          else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) change_state(State::Port, 1);
          else if (is_pathname_start()) change_state(State::Pathname, 0);
          else if (is_search_prefix()) change_state(State::Search, 1);
          else if (is_hash_prefix()) change_state(State::Hash, 1);
          break;
        case State::Port:
          if (is_pathname_start()) change_state(State::Pathname, 0);
          else if (is_search_prefix()) change_state(State::Search, 1);
          else if (is_hash_prefix()) change_state(State::Hash, 1);
          break;
        case State::Pathname:
          if (is_search_prefix()) change_state(State::Search, 1);
          else if (is_hash_prefix()) change_state(State::Hash, 1);
          break;
        case State::Search:
          if (is_hash_prefix()) change_state(State::Hash, 1);
          break;
        case State::Hash:
        case State::Done: break;
      }
      token_index_ += token_increment_;
    }

    // A hostname without a port means the default port, not any port ("https://*:*" asks for any).
    if (result_.hostname && !result_.port) result_.port = std::string();
    return std::move(result_);
  }

 private:
  // Null for the states without text of their own, which tells change_state() to store nothing.
  std::optional<std::string>* field(State state) {
    switch (state) {
      case State::Protocol: return &result_.protocol;
      case State::Username: return &result_.username;
      case State::Password: return &result_.password;
      case State::Hostname: return &result_.hostname;
      case State::Port: return &result_.port;
      case State::Pathname: return &result_.pathname;
      case State::Search: return &result_.search;
      case State::Hash: return &result_.hash;
      default: return nullptr;
    }
  }

  // Call with token_index_ on the token that ends the current component. The text is cut first,
  // while component_start_ and state_ still describe the old component; only then do they move on.
  void change_state(State new_state, std::size_t skip) {
    if (std::optional<std::string>* component = field(state_)) *component = make_component_string();

    // Components that a later one passes over are present but empty: "https://example.com?q" has the
    // pathname "/" (or "" for a protocol that is not special) and "https://h#x" the search "".
    if (state_ != State::Init && new_state != State::Done) {
      // These describe the state being left, each wider than the one before. "data:x" goes from
      // Protocol to Pathname, so the hostname becomes "" (and run() then sets the port to ""). A
      // username or password that was passed over stays unset.
      const bool before_hostname = state_ == State::Protocol || state_ == State::Authority ||
                                   state_ == State::Username || state_ == State::Password;
      const bool before_pathname = before_hostname || state_ == State::Hostname || state_ == State::Port;
      const bool before_search = before_pathname || state_ == State::Pathname;
      if (before_hostname &&
          (new_state == State::Port || new_state == State::Pathname || new_state == State::Search ||
           new_state == State::Hash) &&
          !result_.hostname) {
        result_.hostname = std::string();
      }
      if (before_pathname && (new_state == State::Search || new_state == State::Hash) && !result_.pathname) {
        result_.pathname = std::string(protocol_matches_special_scheme_ ? "/" : "");
      }
      if (before_search && new_state == State::Hash && !result_.search) result_.search = std::string();
    }

    state_ = new_state;
    token_index_ += skip;
    // Taken after the skip, so the delimiter is not part of the next component.
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  // Unlike change_state() this stores nothing and keeps component_start_, so it suits only the
  // look-ahead states Init and Authority.
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  // Lets callers look past the end, as next_is_authority_slashes() does with up to two tokens.
  const Token& safe_token(std::size_t index) const {
    if (index < tokens_.size()) return tokens_[index];
    return tokens_.back();  // the End token
  }

  // A token that is the character `value` itself, not pattern syntax.
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }

  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }

  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

  // A "?" starts the search unless it is the modifier of the group right before it.
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    // Any other token spelled "?" is judged by its neighbour. In "/a?b" it follows plain text and
    // starts the search; in "/:id?" and "{a}?" it follows a name or a closing brace and stays in
    // the pathname. At index 0 there is nothing to modify.
    if (tokens_[token_index_].value != "?") return false;
    if (token_index_ == 0) return true;
    const Token& previous = safe_token(token_index_ - 1);
    return previous.type != TokenType::Name && previous.type != TokenType::Regexp &&
           previous.type != TokenType::Close && previous.type != TokenType::Asterisk;
  }

  bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }

  std::string make_component_string() const {
    const Token& token = tokens_[token_index_];
    const std::size_t start = safe_token(component_start_).index;
    return std::string(input_.substr(start, token.index - start));
  }

  // Must run before change_state() leaves Protocol, since it reads the same token range and the
  // flag decides both the next state and the pathname filled in for a passed-over one. A pattern
  // such as "http{s}?" counts as special, as it can match a special scheme.
  std::expected<void, std::string> compute_protocol_matches_special_scheme() {
    auto protocol = pattern::Component::compile(make_component_string(), pattern::canonicalize_protocol,
                                                pattern::kDefaultOptions);
    if (!protocol) return std::unexpected(std::move(protocol.error()));
    if (pattern::protocol_component_matches_special_scheme(*protocol))
      protocol_matches_special_scheme_ = true;
    return {};
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  // An index into tokens_, not a byte offset into input_.
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  int group_depth_ = 0;
  int hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::Init;
};

}  // namespace

// The base is only copied into the dictionary here; process_init() parses it and fills in the
// components it supplies. Without a base, "/foo" is an error because it has no protocol.
std::expected<UrlPatternInit, std::string> parse_constructor_string(std::string_view input,
                                                                    std::optional<std::string_view> base) {
  auto init = ConstructorStringParser(input).run();
  if (!init) return init;
  if (!base && !init->protocol) return std::unexpected(std::string(kNeedsBaseError));
  if (base) init->base_url = std::string(*base);
  return init;
}

}  // namespace zv::url
