#pragma once
// The payload of the event "zelvi://update-progress", sent to every page after each chunk.
#include <cstdint>
#include <expected>

#include <nlohmann/json.hpp>

#include "framework/app_handle.h"
#include "framework/error.h"

namespace zv::shell {

inline constexpr const char* kUpdateProgressEvent = "zelvi://update-progress";

struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::int32_t percent = -1;
};

// -1 when `total` is 0 (unknown); else received / total * 100 rounded to the nearest integer, halves away
// from zero, and at most 100 (a download may exceed its announced size).
std::int32_t progress_percent(std::uint64_t received, std::uint64_t total);

// The members received, total, percent, in that order.
nlohmann::ordered_json update_progress_json(const UpdateProgress& progress);

// Emits the progress to every web view of the application; the framework's result.
std::expected<void, fw::Error> emit_update_progress(const fw::AppHandle& app, std::uint64_t received,
                                                    std::uint64_t total, std::int32_t percent);

}  // namespace zv::shell
