#pragma once
// Text-to-speech through the speech-dispatcher client `spd-say`, run by name as a child process. The shell
// does no synthesis itself; all three commands run inline on the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/responder.h"

namespace zv::shell {

inline constexpr const char* kNoTtsBackend = "no tts backend";
inline constexpr const char* kSpeechProgram = "spd-say";
// The most that one call speaks, in Unicode scalar values.
inline constexpr std::size_t kMaxSpokenChars = 400;

// "spd-say" when `which spd-say` runs and exits with status 0, else none. Asks afresh at every call.
std::optional<std::string> tts_backend();

// `spd-say -r` value for a page's rate: clamped to 0.1..2.0, 1.0 being the normal rate 0; -90..100.
std::int32_t speech_rate_value(double rate);
// The language of a language tag: the part before its first "-" or "_" (possibly empty).
std::string_view language_subtag(std::string_view lang);

// tts_available: whether the speech program is there, probed once per process and kept.
fw::InvokeResult tts_available();
// tts_speak: cancels what is being spoken and speaks the first 400 characters of `text`. The speaking
// process is not waited for.
fw::InvokeResult tts_speak(const std::string& text, const std::optional<std::string>& lang, double rate);
// tts_stop: cancels what is being spoken, when the speech program is there.
fw::InvokeResult tts_stop();

}  // namespace zv::shell
