#include "src/main/installer_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "src/main/detached_process.h"
#include "src/main/download_dir.h"
#include "src/main/installer_name.h"

namespace zv::shell {
namespace {

std::string failed(const std::string& why) { return kFailedToStartInstaller + why; }

// Execute, and read and write, for the owner alone.
constexpr mode_t kInstallerMode = 0700;

}  // namespace

InstallerLaunch installer_launch(const std::filesystem::path& installer) {
  const std::string path = installer.string();
  switch (installer_kind(installer.filename().string()).value_or(InstallerKind::Deb)) {
    case InstallerKind::Exe:
    case InstallerKind::Msi:
      // The empty argument is the window title of "start".
      return {"cmd", {"/C", "start", "", path, "/S", "/UPDATE", "/R"}, false};
    case InstallerKind::AppImage: return {path, {}, true};
    case InstallerKind::Deb: break;
  }
  return {"xdg-open", {path}, false};
}

std::expected<void, std::string> start_installer(const std::filesystem::path& installer) {
  const InstallerLaunch launch = installer_launch(installer);
  if (launch.is_installer) {
    auto file = open_installer_file(installer, O_RDONLY);
    if (!file) return std::unexpected(failed(file.error()));
    if (::fchmod(file->get(), kInstallerMode) != 0) return std::unexpected(failed(std::strerror(errno)));
  }

  // Not waited for: the reaper collects it when it ends, and it outlives the application.
  if (auto started = spawn_detached(launch.program, launch.arguments, {.discard_output = true}); !started) {
    return std::unexpected(failed(started.error()));
  }
  return {};
}

}  // namespace zv::shell
