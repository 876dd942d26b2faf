#include "src/main/installer_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "src/main/download_dir.h"
#include "src/main/installer_name.h"

extern char** environ;

namespace zv::shell {
namespace {

std::string failed(const std::string& why) { return kFailedToStartInstaller + why; }

// Execute, and read and write, for the owner alone.
constexpr mode_t kInstallerMode = 0700;

}  // namespace

InstallerLaunch installer_launch(const std::filesystem::path& installer) {
  const std::string path = installer.string();
  switch (installer_kind(installer.filename().string()).value_or(InstallerKind::deb)) {
    case InstallerKind::exe:
    case InstallerKind::msi:
      // The empty argument is the window title of "start".
      return {"cmd", {"/C", "start", "", path, "/S", "/UPDATE", "/R"}, false};
    case InstallerKind::appimage:
      return {path, {}, true};
    case InstallerKind::deb:
      break;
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const auto& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = launch.is_installer
                          ? ::posix_spawn(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), environ)
                          : ::posix_spawnp(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(failed(std::strerror(spawned)));
  // TODO reap
  return {};
}

}  // namespace zv::shell
