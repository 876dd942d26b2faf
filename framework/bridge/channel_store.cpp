#include "framework/bridge/channel_store.h"

namespace zv::fw {

std::uint32_t ChannelStore::put(nlohmann::json data) {
  std::lock_guard lock(mutex_);
  std::uint32_t id = next_++;
  data_.emplace(id, std::move(data));
  return id;
}

std::optional<nlohmann::json> ChannelStore::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto found = data_.find(id);
  if (found == data_.end()) return std::nullopt;
  auto data = std::move(found->second);
  data_.erase(found);
  return data;
}

}  // namespace zv::fw
