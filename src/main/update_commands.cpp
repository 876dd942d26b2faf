#include "src/main/update_commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "framework/error.h"
#include "framework/invoke_args.h"
#include "framework/runtime/runtime.h"
#include "src/main/command_args.h"
#include "src/main/download_dir.h"
#include "src/main/fatal.h"
#include "src/main/installer_launch.h"
#include "src/main/installer_name.h"
#include "src/main/installer_signature.h"
#include "src/main/update_base64.h"

namespace zv::shell {
namespace {

constexpr std::chrono::milliseconds kExitDelay{900};

// The `data` text as the payload holds it, not copied: a chunk may be megabytes. Nothing when it is not
// a string member of an object payload (the framework's taking then gives the answer).
const std::string* data_member(const fw::InvokePayload& payload) {
  const auto* json = std::get_if<nlohmann::json>(&payload);
  if (!json || !json->is_object()) return nullptr;
  const auto found = json->find("data");
  if (found == json->end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

}  // namespace

std::expected<std::filesystem::path, std::string> begin_download(UpdateSlot& slot, std::string_view filename,
                                                                 std::uint64_t total) {
  auto name = installer_file_name(filename);
  if (!name) return std::unexpected(std::move(name.error()));
  auto file = create_installer_file(*name);
  if (!file) return std::unexpected(std::move(file.error()));
  std::lock_guard lock(slot.mutex);
  slot.download = UpdateSlot::Download{*file, total, 0};
  return file;
}

std::expected<UpdateProgress, std::string> append_chunk(UpdateSlot& slot, std::string_view data) {
  auto bytes = decode_base64(data);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  UpdateProgress progress;
  {
    std::lock_guard lock(slot.mutex);
    if (!slot.download.file) return std::unexpected(kNoDownloadInProgress);
    auto file = open_installer_file(*slot.download.file, O_WRONLY | O_APPEND);
    if (!file) return std::unexpected(std::move(file.error()));
    if (auto written = append_all(*file, bytes->data(), bytes->size()); !written) {
      return std::unexpected(std::move(written.error()));
    }
    slot.download.received += bytes->size();
    progress.received = slot.download.received;
    progress.total = slot.download.total;
  }
  progress.percent = progress_percent(progress.received, progress.total);
  return progress;
}

std::expected<std::filesystem::path, std::string> completed_download(UpdateSlot& slot) {
  UpdateSlot::Download download;
  {
    std::lock_guard lock(slot.mutex);
    if (!slot.download.file) return std::unexpected(kNoDownloadInProgress);
    download = slot.download;
  }
  auto file = open_installer_file(*download.file, O_RDONLY);
  if (!file) return std::unexpected(kIncompleteDownload);
  struct stat info {};
  if (::fstat(file->get(), &info) != 0 || info.st_size <= 0 ||
      static_cast<std::uint64_t>(info.st_size) != download.received) {
    return std::unexpected(kIncompleteDownload);
  }
  if (download.total != 0 && download.total != download.received) return std::unexpected(kSizeMismatch);
  return *download.file;
}

void deferred_exit(fw::AppHandle app) {
  std::this_thread::sleep_for(kExitDelay);
  if (app.exit(0)) return;
  // The loop has ended, and the framework's clean-up with it; what is left is the standard streams.
  std::fflush(nullptr);
  std::_Exit(0);
}

fw::InvokeResult zelvi_update_begin(fw::InvokeRequest& call) {
  auto slot = take_slot(call);
  ZV_TRY(slot);
  auto filename = fw::args::required<std::string>(call, "filename");
  ZV_TRY(filename);
  auto total = fw::args::optional<std::uint64_t>(call, "total");
  ZV_TRY(total);
  auto file = begin_download(**slot, *filename, total->value_or(0));
  ZV_TRY(file);
  return file->string();
}

fw::InvokeResult zelvi_update_chunk(fw::InvokeRequest& call) {
  auto slot = take_slot(call);
  ZV_TRY(slot);
  std::string taken_copy;
  const std::string* data = data_member(call.payload);
  if (!data) {
    // Not a string in the payload: the framework's own answer for the argument.
    auto taken = fw::args::required<std::string>(call, "data");
    ZV_TRY(taken);
    taken_copy = std::move(*taken);
    data = &taken_copy;
  }
  auto progress = append_chunk(**slot, *data);
  ZV_TRY(progress);
  (void)emit_update_progress(call.app, progress->received, progress->total, progress->percent);
  return progress->received;
}

fw::InvokeResult zelvi_update_install(fw::InvokeRequest& call) {
  auto slot = take_slot(call);
  ZV_TRY(slot);
  auto file = completed_download(**slot);
  ZV_TRY(file);
  const auto checked = installer_identity(*file);
  if (!checked) return std::unexpected(kIncompleteDownload);

  // The check reads the whole file and may run programs, so it runs on the blocking pool; the answer
  // comes from its continuation. The page's commands go on meanwhile, so the installer is started only
  // when the slot still holds the very file that was checked, unchanged; the slot stays locked until it
  // has started. (The application handle keeps the managed slot alive.)
  using Started = std::expected<std::filesystem::path, std::string>;
  auto job = fw::runtime::Runtime::global().spawn_blocking(
      [installer = *file, checked = *checked, slot = *slot, app = call.app]() -> Started {
        if (auto verified = verify_installer_signature(installer); !verified) {
          return std::unexpected(verified.error());
        }
        std::lock_guard lock(slot->mutex);
        if (slot->download.file != installer || installer_identity(installer) != checked) {
          return std::unexpected(kDownloadChangedDuringCheck);
        }
        ZV_TRY(start_installer(installer));
        return installer;
      });
  auto responder = std::make_shared<fw::Responder>(std::move(call.responder));
  job.then([responder, app = call.app](fw::runtime::JobResult<Started> result) {
    if (!result) return responder->reject(kVerificationDidNotRun);
    if (!*result) return responder->reject(result->error());
    try {
      std::thread(deferred_exit, app).detach();
    } catch (const std::system_error& error) {
      fatal(std::string("unable to create the deferred exit thread: ") + error.what());
    }
    responder->resolve(result->value().string());
  });
  return nullptr;  // goes nowhere: the responder has moved to the continuation
}

}  // namespace zv::shell
