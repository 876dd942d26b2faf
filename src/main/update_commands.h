#pragma once
// The updater's commands: the page announces an installer, sends it in base64 chunks, and has it
// verified and started, after which the application ends so that the installer can replace it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/app_handle.h"
#include "framework/invoke.h"
#include "src/main/update_progress.h"
#include "src/main/update_slot.h"

namespace zv::shell {

inline constexpr const char* kNoDownloadInProgress = "no download in progress";
inline constexpr const char* kIncompleteDownload = "incomplete download";
inline constexpr const char* kSizeMismatch = "size mismatch";
inline constexpr const char* kVerificationDidNotRun =
    "installer signature not verified: the check did not run";
inline constexpr const char* kDownloadChangedDuringCheck =
    "the download changed while its signature was checked";

// Starts a new download of the installer named `filename` (see installer_file_name) with the announced
// size `total` (0: unknown): creates the file empty and makes it the slot's; the previous download is
// forgotten, its file left where it is. The file's full path.
std::expected<std::filesystem::path, std::string> begin_download(UpdateSlot& slot, std::string_view filename,
                                                                 std::uint64_t total);

// Decodes `data` and appends its bytes to the slot's file; the progress after it. On a failed write the
// count stays as it was, though part of the bytes may have reached the file.
std::expected<UpdateProgress, std::string> append_chunk(UpdateSlot& slot, std::string_view data);

// The slot's file when its download is complete: its size on disk is that of the bytes received, not
// 0, and the announced size when there was one.
std::expected<std::filesystem::path, std::string> completed_download(UpdateSlot& slot);

// Sleeps 0.9 s, then asks the application to exit with code 0; when its event loop is already gone,
// ends the process with code 0 itself.
void deferred_exit(fw::AppHandle app);

// The command bodies.
fw::InvokeResult zelvi_update_begin(fw::InvokeRequest& call);
fw::InvokeResult zelvi_update_chunk(fw::InvokeRequest& call);
// Verifies and starts the installer off the main thread: takes the call's responder along and answers
// from the job's continuation.
fw::InvokeResult zelvi_update_install(fw::InvokeRequest& call);

}  // namespace zv::shell
