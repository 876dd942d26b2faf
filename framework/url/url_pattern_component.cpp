#include "framework/url/url_pattern_component.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace zv::url::pattern {

// The standard's expression for a component with a custom regexp group, compiled once and shared by the
// copies of the pattern (PCRE2's compiled code is read-only while matching, from any thread).
class Regexp {
 public:
  static std::unique_ptr<Regexp> compile(const std::string& expression, bool ignore_case) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context == nullptr) return nullptr;
    // JavaScript's \u and \x escapes (\u{...} too), "$" only at the very end, no \C.
    pcre2_set_compile_extra_options(context, PCRE2_EXTRA_ALT_BSUX);
    // '.' stops at JavaScript's line terminators (LF, CR, U+2028, U+2029); URL components hold none of
    // the further ones that this convention adds.
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    pcre2_set_max_pattern_length(context, kMaxExpressionLength);
    std::uint32_t options =
        PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
    if (ignore_case) options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                     options, &error, &offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) return nullptr;
    return std::unique_ptr<Regexp>(new Regexp(code));
  }

  Regexp(const Regexp&) = delete;
  Regexp& operator=(const Regexp&) = delete;
  ~Regexp() { pcre2_code_free(code_); }

  // Whether the whole of `input` matches; each group's span when `groups` is given. No match as well when
  // the match would take more steps or memory than the budget allows.
  bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    bool matched = false;
    if (data != nullptr && context != nullptr) {
      pcre2_set_match_limit(context,
                            static_cast<std::uint32_t>(kBaseSteps + kStepsPerInputByte * input.size()));
      pcre2_set_depth_limit(context, kMaxDepth);
      pcre2_set_heap_limit(context, kMaxHeapKib);
      const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0,
                                 PCRE2_ANCHORED | PCRE2_ENDANCHORED, data, context);
      matched = rc > 0;
      if (matched && groups) {
        const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(data);
        const std::uint32_t pairs = pcre2_get_ovector_count(data);
        std::uint32_t captures = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captures);
        for (std::uint32_t k = 1; k <= captures; ++k) {
          if (k >= pairs || spans[2 * k] == PCRE2_UNSET) groups->emplace_back(std::nullopt);
          else groups->emplace_back(std::string(input.substr(spans[2 * k], spans[2 * k + 1] - spans[2 * k])));
        }
      }
    }
    pcre2_match_context_free(context);
    pcre2_match_data_free(data);
    return matched;
  }

 private:
  explicit Regexp(pcre2_code* code) : code_(code) {}

  // The same budget as the direct matcher's: far above what a pattern of the access table's shapes
  // takes, far below what exponential backtracking ("(.*)*x") would run to.
  static constexpr std::size_t kBaseSteps = 1'000'000;
  static constexpr std::size_t kStepsPerInputByte = 16;
  static constexpr std::uint32_t kMaxDepth = 100'000;
  static constexpr std::uint32_t kMaxHeapKib = 64 * 1024;
  static constexpr std::size_t kMaxExpressionLength = 64 * 1024;

  pcre2_code* code_;
};

namespace {

// The lowest address this thread's stack may grow to before the matcher gives up, with room left below
// it for whatever runs after the matcher returns; 0 when the thread's stack cannot be told.
std::uintptr_t stack_floor() {
  static thread_local const std::uintptr_t floor = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t{0};
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    if (!known || size == 0) return std::uintptr_t{0};
    const std::size_t reserve = std::min<std::size_t>(256 * 1024, size / 4);
    return reinterpret_cast<std::uintptr_t>(low) + reserve;
  }();
  return floor;
}

constexpr std::string_view kBadRegexpError = "invalid URL pattern: bad regular expression in ";

std::unexpected<std::string> bad_regexp(std::string_view input) {
  return std::unexpected(std::string(kBadRegexpError) + "\"" + std::string(input) + "\"");
}

// Component texts matched by a custom expression are bounded; a longer one is refused rather than matched.
constexpr std::size_t kMaxRegexInput = 4096;

struct Capture {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool matched = false;
};

// The standard compiles expressions with the 'v' flag, under which an escape of an ordinary character
// ("\m", "\:") is a syntax error; PCRE2 takes it as the character itself.
bool has_only_unicode_mode_escapes(std::string_view expression) {
  constexpr std::string_view kEscapeLetters = "dDwWsSbBfnrtvcxukpP";
  constexpr std::string_view kSyntaxCharacters = "^$\\.*+?()[]{}|/";
  constexpr std::string_view kClassPunctuators = "-&!#%,:;<=>@`~";
  bool in_class = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\\') {
      if (++i == expression.size()) return false;
      const char escaped = expression[i];
      const bool allowed = (escaped >= '0' && escaped <= '9') ||
                           kEscapeLetters.find(escaped) != std::string_view::npos ||
                           kSyntaxCharacters.find(escaped) != std::string_view::npos ||
                           (in_class && kClassPunctuators.find(escaped) != std::string_view::npos);
      if (!allowed) return false;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    }
  }
  return true;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_text(std::string_view a, std::string_view b, bool ignore_case) {
  if (a.size() != b.size()) return false;
  if (!ignore_case) return a == b;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (ascii_lower(a[k]) != ascii_lower(b[k])) return false;
  }
  return true;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// "*" alone: no modifier, prefix or suffix.
bool is_bare_full_wildcard(const Part& part) {
  return part.type == PartType::FullWildcard && part.modifier == Modifier::None && part.prefix.empty() &&
         part.suffix.empty();
}

// Backtracking matcher over a part list without custom regexp groups. Each part corresponds to one
// piece of the standard's expression; the alternatives of each piece are tried in that expression's
// order (":name" is the lazy "[^<delimiter>]+?", "*" the greedy ".*", modifiers are greedy), including
// ECMAScript's rule that an optional or repeated iteration may not match the empty text once its
// minimum count is met. So the first match found is the one the expression finds, captures included.
class DirectMatcher {
 public:
  // `fixed_tail[i]`: the length of parts[i..] when they are all plain fixed text, else npos.
  DirectMatcher(const PartList& parts, const std::size_t* fixed_tail, std::string_view input, char delimiter,
                bool ignore_case, Capture* captures)
      : parts_(parts),
        fixed_tail_(fixed_tail),
        in_(input),
        delimiter_(delimiter),
        ignore_case_(ignore_case),
        captures_(captures),
        budget_(kBaseBudget + kBudgetPerInputByte * input.size()),
        stack_floor_(stack_floor()) {
    // Without a known stack, a fixed allowance below this frame.
    if (stack_floor_ == 0) {
      const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
      stack_floor_ = here > kFallbackStackBytes ? here - kFallbackStackBytes : 0;
    }
  }

  // False as well when the input needs more nested repetitions or more work than the matcher allows
  // itself.
  bool run() { return match(0, 0) && !gave_up_; }

 private:
  bool match(std::size_t i, std::size_t pos) {
    if (!spend(1)) return false;
    if (fixed_tail_[i] != npos) return fixed_tail_at(i, pos);
    const Part& part = parts_[i];

    if (part.type == PartType::FixedText) {
      const std::string& text = part.value;
      switch (part.modifier) {
        case Modifier::None: return literal_at(pos, text) && match(i + 1, pos + text.size());
        case Modifier::Optional:
          if (!text.empty() && literal_at(pos, text) && match(i + 1, pos + text.size())) return true;
          return match(i + 1, pos);
        case Modifier::ZeroOrMore:
        case Modifier::OneOrMore: return repeat_fixed(i, pos, 0);
      }
      return false;
    }

    const bool affixed = !part.prefix.empty() || !part.suffix.empty();
    if (!affixed) {
      switch (part.modifier) {
        case Modifier::None:  // (R)
          // Followed by nothing but fixed text ("*.example.com"), the group can only end where that
          // text begins.
          if (fixed_tail_[i + 1] != npos) {
            if (in_.size() - pos < fixed_tail_[i + 1]) return false;
            const std::size_t end = in_.size() - fixed_tail_[i + 1];
            if (end > pos && !spend(end - pos)) return false;
            return group_spans(part, pos, end) && capture(i, pos, end) && (match(i + 1, end) || uncapture(i));
          }
          if (for_each_end(part, pos,
                           [&](std::size_t end) { return capture(i, pos, end) && match(i + 1, end); }))
            return true;
          return uncapture(i);
        case Modifier::Optional:  // (R)?
          if (for_each_end(part, pos, [&](std::size_t end) {
                return end != pos && capture(i, pos, end) && match(i + 1, end);
              }))
            return true;
          uncapture(i);
          return match(i + 1, pos);
        case Modifier::ZeroOrMore:  // ((?:R)*)
        case Modifier::OneOrMore:   // ((?:R)+)
          return repeat_group(i, pos, pos, 0);
      }
      return false;
    }

    const std::string& prefix = part.prefix;
    const std::string& suffix = part.suffix;
    const bool repeating = part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore;
    const bool may_skip = part.modifier == Modifier::Optional || part.modifier == Modifier::ZeroOrMore;
    if (literal_at(pos, prefix)) {
      const std::size_t start = pos + prefix.size();
      bool found;
      if (!repeating) {  // (?:P(R)S)
        found = for_each_end(part, start, [&](std::size_t end) {
          return literal_at(end, suffix) && capture(i, start, end) && match(i + 1, end + suffix.size());
        });
      } else {  // (?:P((?:R)(?:SP(?:R))*)S)
        found = for_each_end(part, start, [&](std::size_t end) { return repeat_affixed(i, start, end); });
      }
      if (found) return true;
      uncapture(i);
    }
    return may_skip && match(i + 1, pos);
  }

  // (?:L)* and (?:L)+, greedy.
  bool repeat_fixed(std::size_t i, std::size_t pos, std::size_t count) {
    RepetitionDepth depth(*this);
    if (!spend(1)) return false;
    const Part& part = parts_[i];
    const std::size_t minimum = part.modifier == Modifier::OneOrMore ? 1 : 0;
    const std::string& text = part.value;
    if (!text.empty() && literal_at(pos, text) && repeat_fixed(i, pos + text.size(), count + 1)) return true;
    return (count >= minimum || text.empty()) && match(i + 1, pos);
  }

  // ((?:R)*) and ((?:R)+): the capture spans all iterations.
  bool repeat_group(std::size_t i, std::size_t start, std::size_t pos, std::size_t count) {
    RepetitionDepth depth(*this);
    if (!spend(1)) return false;
    const Part& part = parts_[i];
    const std::size_t minimum = part.modifier == Modifier::OneOrMore ? 1 : 0;
    if (for_each_end(part, pos, [&](std::size_t end) {
          if (end == pos && count >= minimum) return false;
          return repeat_group(i, start, end, count + 1);
        }))
      return true;
    if (count >= minimum && capture(i, start, pos) && match(i + 1, pos)) return true;
    return uncapture(i);
  }

  // After the first R of (?:P((?:R)(?:SP(?:R))*)S), which ended at `pos`.
  bool repeat_affixed(std::size_t i, std::size_t start, std::size_t pos) {
    RepetitionDepth depth(*this);
    if (!spend(1)) return false;
    const Part& part = parts_[i];
    const std::string& prefix = part.prefix;
    const std::string& suffix = part.suffix;
    if (literal_at(pos, suffix) && literal_at(pos + suffix.size(), prefix)) {
      const std::size_t next = pos + suffix.size() + prefix.size();
      if (for_each_end(part, next, [&](std::size_t end) { return repeat_affixed(i, start, end); }))
        return true;
    }
    if (literal_at(pos, suffix) && capture(i, start, pos) && match(i + 1, pos + suffix.size())) return true;
    return uncapture(i);
  }

  // Calls `next` with each end position of the group's own expression starting at `pos`, in the order
  // the expression tries them, until `next` returns true.
  template <typename Next>
  bool for_each_end(const Part& part, std::size_t pos, Next&& next) {
    if (part.type == PartType::SegmentWildcard) {  // [^d]+?, shortest first
      std::size_t end = pos;
      while (end < in_.size() && (delimiter_ == 0 || in_[end] != delimiter_)) {
        if (!spend(1)) return false;
        end = next_code_point(end);
        if (next(end)) return true;
      }
      return false;
    }
    // .*, longest first; '.' stops at line terminators.
    std::size_t end = pos;
    while (end < in_.size() && !line_terminator_at(end)) end = next_code_point(end);
    if (end > pos && !spend(end - pos)) return false;
    while (true) {
      if (!spend(1)) return false;
      if (next(end)) return true;
      if (end == pos) return false;
      end = previous_code_point(end, pos);
    }
  }

  // The rest of the input is exactly the fixed text of parts[i..].
  bool fixed_tail_at(std::size_t i, std::size_t pos) const {
    if (in_.size() - pos != fixed_tail_[i]) return false;
    for (; i < parts_.size(); ++i) {
      if (!literal_at(pos, parts_[i].value)) return false;
      pos += parts_[i].value.size();
    }
    return true;
  }

  // Whether the group's own expression can match exactly in_[begin, end).
  bool group_spans(const Part& part, std::size_t begin, std::size_t end) const {
    if (part.type == PartType::SegmentWildcard) {
      if (end <= begin) return false;
      return delimiter_ == 0 || in_.substr(begin, end - begin).find(delimiter_) == std::string_view::npos;
    }
    for (std::size_t k = begin; k < end; ++k) {
      if (line_terminator_at(k)) return false;
    }
    return true;
  }

  bool literal_at(std::size_t pos, std::string_view text) const {
    if (pos > in_.size() || in_.size() - pos < text.size()) return false;
    return equal_text(in_.substr(pos, text.size()), text, ignore_case_);
  }

  bool line_terminator_at(std::size_t pos) const {
    const char c = in_[pos];
    if (c == '\n' || c == '\r') return true;
    // U+2028 and U+2029.
    return c == '\xE2' && pos + 2 < in_.size() && in_[pos + 1] == '\x80' &&
           (in_[pos + 2] == '\xA8' || in_[pos + 2] == '\xA9');
  }

  std::size_t next_code_point(std::size_t pos) const {
    ++pos;
    while (pos < in_.size() && is_continuation_byte(in_[pos])) ++pos;
    return pos;
  }

  std::size_t previous_code_point(std::size_t pos, std::size_t floor) const {
    --pos;
    while (pos > floor && is_continuation_byte(in_[pos])) --pos;
    return pos;
  }

  bool capture(std::size_t i, std::size_t begin, std::size_t end) {
    if (captures_) captures_[i] = Capture{begin, end, true};
    return true;
  }

  bool uncapture(std::size_t i) {
    if (captures_) captures_[i] = Capture{};
    return false;
  }

  static constexpr std::size_t npos = std::string_view::npos;

  // Each repetition of a repeated part is one level of recursion, so an input with a great many of
  // them ("/a/a/a/..." against "{/:x}*") could exhaust the stack. Past this depth, or where the next
  // level would come near the end of the thread's stack (frames are larger in some builds, stacks smaller
  // on some threads), the matcher stops and reports no match; refusing is the safe answer for an access
  // decision.
  static constexpr std::size_t kMaxRepetitionDepth = 10000;
  static constexpr std::uintptr_t kFallbackStackBytes = 256 * 1024;

  // Backtracking over several wildcards can take time exponential in the input ("/**x" against a long
  // path that does not end in 'x', as the standard's expression "((?:.*)*)x" does in any backtracking
  // engine). The matcher counts its steps (calls, candidate ends, characters scanned) and gives up,
  // reporting no match, once they pass a budget that grows with the input, far above what matching a
  // pattern of the access table's shapes takes.
  static constexpr std::size_t kBaseBudget = 1'000'000;
  static constexpr std::size_t kBudgetPerInputByte = 16;

  bool spend(std::size_t steps) {
    if (gave_up_) return false;
    if (steps > budget_) {
      gave_up_ = true;
      return false;
    }
    budget_ -= steps;
    return true;
  }

  struct RepetitionDepth {
    explicit RepetitionDepth(DirectMatcher& m) : matcher(m) {
      if (++matcher.repetition_depth_ > kMaxRepetitionDepth ||
          reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < matcher.stack_floor_) {
        matcher.gave_up_ = true;
      }
    }
    ~RepetitionDepth() { --matcher.repetition_depth_; }
    DirectMatcher& matcher;
  };

  const PartList& parts_;
  const std::size_t* fixed_tail_;
  std::string_view in_;
  char delimiter_;
  bool ignore_case_;
  Capture* captures_;
  std::size_t repetition_depth_ = 0;
  std::size_t budget_;
  std::uintptr_t stack_floor_;
  bool gave_up_ = false;
};

}  // namespace

std::expected<Component, std::string> Component::compile(std::string_view input,
                                                         const EncodingCallback& encode,
                                                         const Options& options) {
  auto parts = parse_pattern_string(input, options, encode);
  if (!parts) return std::unexpected(std::move(parts.error()));

  Component component;
  auto [regexp, names] = generate_regexp_and_names(*parts, options);
  component.group_names_ = std::move(names);
  component.pattern_string_ = generate_pattern_string(*parts, options);
  component.delimiter_ = options.delimiter.empty() ? 0 : options.delimiter.front();
  component.ignore_case_ = options.ignore_case;

  bool has_regexp_group = false;
  for (const Part& part : *parts) {
    if (part.type != PartType::Regexp) continue;
    has_regexp_group = true;
    if (!has_only_unicode_mode_escapes(part.value)) return bad_regexp(input);
  }
  if (has_regexp_group) {
    // A custom expression must be checked now, so that a bad one fails the pattern, not a match.
    component.regex_ = Regexp::compile(regexp, options.ignore_case);
    if (!component.regex_) return bad_regexp(input);
  }

  component.parts_ = std::move(*parts);
  const PartList& list = component.parts_;
  component.matches_everything_ = list.size() == 1 && is_bare_full_wildcard(list[0]);
  component.fixed_tail_.assign(list.size() + 1, 0);
  for (std::size_t i = list.size(); i-- > 0;) {
    const Part& part = list[i];
    const bool plain = part.type == PartType::FixedText && part.modifier == Modifier::None;
    const std::size_t rest = component.fixed_tail_[i + 1];
    component.fixed_tail_[i] =
        plain && rest != std::string_view::npos ? part.value.size() + rest : std::string_view::npos;
  }
  // The shapes the command access table uses get a shortcut: plain text ("https", "app.example.com")
  // and "*" followed by plain text ("*.example.com").
  auto text_from = [&](std::size_t first) {
    std::string text;
    for (std::size_t k = first; k < list.size(); ++k) text += list[k].value;
    return text;
  };
  if (!component.regex_ && component.fixed_tail_[0] != std::string_view::npos) {
    component.exact_text_ = text_from(0);
  } else if (!component.regex_ && list.size() > 1 && is_bare_full_wildcard(list[0]) &&
             component.fixed_tail_[1] != std::string_view::npos) {
    component.wildcard_suffix_ = text_from(1);
  }
  return component;
}

bool Component::test(std::string_view input) const noexcept {
  if (matches_everything_) return true;
  if (exact_text_) return equal_text(input, *exact_text_, ignore_case_);
  if (wildcard_suffix_) {  // "*" then fixed text: the text ends the input, the rest is any line
    const std::string& suffix = *wildcard_suffix_;
    if (input.size() < suffix.size()) return false;
    const std::string_view head = input.substr(0, input.size() - suffix.size());
    if (!equal_text(input.substr(head.size()), suffix, ignore_case_)) return false;
    return head.find_first_of("\n\r\xE2") == std::string_view::npos ||
           DirectMatcher(parts_, fixed_tail_.data(), input, delimiter_, ignore_case_, nullptr).run();
  }
  if (regex_) return input.size() <= kMaxRegexInput && regex_->match(input, nullptr);
  return DirectMatcher(parts_, fixed_tail_.data(), input, delimiter_, ignore_case_, nullptr).run();
}

std::optional<std::vector<std::optional<std::string>>> Component::exec(std::string_view input) const {
  std::vector<std::optional<std::string>> groups;
  groups.reserve(group_names_.size());
  if (regex_) {
    if (input.size() > kMaxRegexInput || !regex_->match(input, &groups)) return std::nullopt;
    return groups;
  }

  std::vector<Capture> captures(parts_.size());
  if (!DirectMatcher(parts_, fixed_tail_.data(), input, delimiter_, ignore_case_, captures.data()).run()) {
    return std::nullopt;
  }
  for (std::size_t k = 0; k < parts_.size(); ++k) {
    if (!parts_[k].is_group()) continue;
    const Capture& c = captures[k];
    if (c.matched) groups.emplace_back(std::string(input.substr(c.begin, c.end - c.begin)));
    else groups.emplace_back(std::nullopt);
  }
  return groups;
}

bool protocol_component_matches_special_scheme(const Component& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.test(scheme)) return true;
  }
  return false;
}

}  // namespace zv::url::pattern
