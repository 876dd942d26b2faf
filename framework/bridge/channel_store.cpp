#include "framework/bridge/channel_store.h"

#include <array>
#include <cstring>

#include "framework/bridge/random_source.h"

namespace zv::fw {

namespace {

std::uint64_t random_id() {
  std::array<std::uint8_t, 8> bytes{};
  std::uint64_t id = 0;
  while (id == 0) {
    fill_random(bytes);
    std::memcpy(&id, bytes.data(), sizeof id);
    id %= ChannelStore::kIdLimit;
  }
  return id;
}

}  // namespace

std::uint64_t ChannelStore::put(std::string webview, nlohmann::json data) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = random_id();
  while (data_.contains(id)) id = random_id();
  data_.emplace(id, Entry{std::move(webview), std::move(data)});
  return id;
}

std::optional<nlohmann::json> ChannelStore::take(std::string_view webview, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto found = data_.find(id);
  // Another web view's data stays where it is, for its own page to fetch.
  if (found == data_.end() || found->second.webview != webview) return std::nullopt;
  auto data = std::move(found->second.data);
  data_.erase(found);
  return data;
}

}  // namespace zv::fw
