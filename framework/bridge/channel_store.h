#pragma once
// Data waiting for a page to fetch it by channel id through the framework's internal fetch command.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

namespace zv::fw {

class ChannelStore {
 public:
  // Keeps `data` under a new id.
  std::uint32_t put(nlohmann::json data);
  // The data under `id`, removed from the store; nothing when there is none.
  std::optional<nlohmann::json> take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, nlohmann::json> data_;
};

}  // namespace zv::fw
