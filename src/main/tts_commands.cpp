#include "src/main/tts_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/error.h"
#include "src/main/child_process.h"
#include "src/main/detached_process.h"
#include "text/white_space.h"

namespace zv::shell {
namespace {

// Written once, by the first tts_available; read by it alone. Commands run one at a time on the main
// thread, so no lock.
struct TtsProbeCache {
  bool probed = false;
  bool available = false;
};
TtsProbeCache tts_probe_cache;

// The first `count` Unicode scalar values of UTF-8 text (the page's JSON text is valid UTF-8).
std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte belongs to the character before
    if (seen++ == count) break;
  }
  return text.substr(0, at);
}

// Whether the text holds anything but Unicode White_Space (a byte that is not well-formed UTF-8 counts).
bool has_non_blank(std::string_view text) { return !text::trim_white_space(text).empty(); }

// Cancels the speech in progress and waits for the cancel to end; what it answers does not matter.
void cancel_speech(const std::string& program) { (void)run_and_wait(program, {"-C"}, {}); }

}  // namespace

std::optional<std::string> tts_backend() {
  const auto status = run_and_wait("which", {kSpeechProgram}, {.discard_output = true});
  if (status && *status == 0) return std::string(kSpeechProgram);
  return std::nullopt;
}

std::int32_t speech_rate_value(double rate) {
  const float clamped = std::clamp(static_cast<float>(rate), 0.1F, 2.0F);
  const float scaled = std::round((clamped - 1.0F) * 100.0F);
  // Saturating: out of range goes to the nearest end, and a value that is no number to 0.
  std::int32_t value = 0;
  if (std::isnan(scaled)) {
    value = 0;
  } else if (scaled <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) {
    value = std::numeric_limits<std::int32_t>::min();
  } else if (scaled >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    value = std::numeric_limits<std::int32_t>::max();
  } else {
    value = static_cast<std::int32_t>(scaled);
  }
  return std::clamp(value, -100, 100);
}

std::string_view language_subtag(std::string_view lang) { return lang.substr(0, lang.find_first_of("-_")); }

fw::InvokeResult tts_available() {
  if (!tts_probe_cache.probed) {
    tts_probe_cache.available = tts_backend().has_value();
    tts_probe_cache.probed = true;
  }
  return tts_probe_cache.available;
}

fw::InvokeResult tts_speak(const std::string& text, const std::optional<std::string>& lang, double rate) {
  const auto program = tts_backend();
  if (!program) return std::unexpected(kNoTtsBackend);
  const std::string_view spoken = first_chars(text, kMaxSpokenChars);
  if (!has_non_blank(spoken)) return nullptr;

  cancel_speech(*program);

  std::vector<std::string> arguments{"-r", std::to_string(speech_rate_value(rate))};
  if (lang) {
    arguments.emplace_back("-l");
    arguments.emplace_back(language_subtag(*lang));
  }
  // The text is the page's: after "--" it can only ever be the text, never an option of the program.
  arguments.emplace_back("--");
  arguments.emplace_back(spoken);
  ZV_TRY(spawn_detached(*program, arguments, {.discard_output = true}));
  return nullptr;
}

fw::InvokeResult tts_stop() {
  if (const auto program = tts_backend()) cancel_speech(*program);
  return nullptr;
}

}  // namespace zv::shell
