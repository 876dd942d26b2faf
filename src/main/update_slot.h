#pragma once
// The updater's state: the download in progress, one per process, behind one mutex.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

namespace zv::shell {

struct UpdateSlot {
  struct Download {
    std::optional<std::filesystem::path> file;  // absent until the first begin
    std::uint64_t total = 0;                     // the announced size; 0 means unknown
    std::uint64_t received = 0;                  // bytes appended since the last begin
  };

  UpdateSlot() = default;
  // The managed-state store takes the slot by value before anyone can lock it, so moving it just moves
  // the fields; the moved-to slot has a mutex of its own.
  UpdateSlot(UpdateSlot&& other) noexcept : download(other.download) {}

  std::mutex mutex;
  Download download;  // guarded by `mutex`
};

}  // namespace zv::shell
