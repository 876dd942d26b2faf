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
    std::uint64_t total = 0;                    // the announced size; 0 means unknown
    std::uint64_t received = 0;                 // bytes appended since the last begin
  };

  // Built in place by the managed-state store, so it never moves.
  UpdateSlot() = default;
  UpdateSlot(const UpdateSlot&) = delete;
  UpdateSlot& operator=(const UpdateSlot&) = delete;

  std::mutex mutex;
  Download download;  // guarded by `mutex`
};

}  // namespace zv::shell
