#include "src/main/update_progress.h"

#include <cmath>

namespace zv::shell {

std::int32_t progress_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double rounded = std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return rounded >= 100.0 ? 100 : static_cast<std::int32_t>(rounded);
}

nlohmann::ordered_json update_progress_json(const UpdateProgress& progress) {
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["received"] = progress.received;
  payload["total"] = progress.total;
  payload["percent"] = progress.percent;
  return payload;
}

std::expected<void, fw::Error> emit_update_progress(const fw::AppHandle& app, std::uint64_t received,
                                                    std::uint64_t total, std::int32_t percent) {
  return app.emit_ordered(kUpdateProgressEvent, update_progress_json({received, total, percent}));
}

}  // namespace zv::shell
