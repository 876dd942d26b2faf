#pragma once
// Data waiting for a page to fetch it by channel id through the framework's internal fetch command. The
// fetch is never checked by the access table, so the data is bound to the web view it was made for and
// its id is random: a page in another web view, or one that guesses, gets nothing.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zv::fw {

class ChannelStore {
 public:
  // Ids are below 2^53, so that a page's number holds them exactly.
  static constexpr std::uint64_t kIdLimit = std::uint64_t{1} << 53;

  // Keeps `data` for the web view labelled `webview` under a new random id (never 0).
  std::uint64_t put(std::string webview, nlohmann::json data);
  // The data under `id` when it was made for `webview`, removed from the store; nothing otherwise.
  std::optional<nlohmann::json> take(std::string_view webview, std::uint64_t id);

 private:
  struct Entry {
    std::string webview;
    nlohmann::json data;
  };
  std::mutex mutex_;
  std::map<std::uint64_t, Entry> data_;
};

}  // namespace zv::fw
