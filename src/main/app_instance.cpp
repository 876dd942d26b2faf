#include "src/main/app_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/error.h"
#include "framework/invoke_args.h"
#include "framework/url/url.h"
#include "src/main/detached_process.h"
#include "src/main/panel_address.h"

namespace zv::shell {
namespace {

// The kernel's link to the image this process runs.
constexpr const char* kOwnImage = "/proc/self/exe";
// What the kernel appends to that link's text once the file it names is no longer at that path (an
// update installed a new program over ours while we run).
constexpr std::string_view kGoneSuffix = " (deleted)";

std::expected<std::string, std::string> read_own_image_link() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(kOwnImage, buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    if (buffer.size() >= 64 * 1024) return std::unexpected(std::string(std::strerror(ENAMETOOLONG)));
    buffer.resize(buffer.size() * 2);
  }
}

// Whether `path` names the very file this process runs (a program may really be called "x (deleted)").
bool names_own_image(const std::string& path) {
  struct stat own {};
  struct stat named {};
  if (::stat(kOwnImage, &own) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

}  // namespace

std::expected<std::string, std::string> own_executable_path() {
  auto path = read_own_image_link();
  ZV_TRY(path);
  // The program is installed where it was started from, whatever now lies there.
  if (path->ends_with(kGoneSuffix) && !names_own_image(*path))
    path->resize(path->size() - kGoneSuffix.size());
  return path;
}

fw::InvokeResult open_app_window(std::string_view url) {
  const auto panel = url::parse(panel_address());
  if (!panel) return std::unexpected(kAppWindowNoPanel);
  const auto address = url::parse(url);
  if (!address) return std::unexpected(kAppWindowBadAddress);
  if (!https_on_panel_host(*address, *panel)) return std::unexpected(kAppWindowForeignHost);

  const auto executable = own_executable_path();
  ZV_TRY(executable);
  // Streams, environment and working directory are the shell's; the reaper collects the process when it
  // ends, and nothing else keeps it.
  ZV_TRY(spawn_detached(*executable, {address->href()}));
  return nullptr;
}

fw::InvokeResult zelvi_open_app_window(fw::InvokeRequest& call) {
  auto url = fw::args::required<std::string>(call, "url");
  ZV_TRY(url);
  return open_app_window(*url);
}

}  // namespace zv::shell
