#include "framework/gtk/downloads.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace zv::fw::gtk {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view fallback_name = "download";

// The user's download directory, else ~/Downloads, created when missing.
std::string download_directory() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string dir = special && *special ? special : "";
  // GLib answers $HOME when no download directory is configured; downloads never go there.
  if (dir.empty() || fs::path(dir) == fs::path(g_get_home_dir())) {
    dir = (fs::path(g_get_home_dir()) / "Downloads").string();
  }
  g_mkdir_with_parents(dir.c_str(), 0700);
  return dir;
}

// "name.ext", then "name (1).ext", "name (2).ext", … : the first that does not exist yet (not even as
// a dangling link).
std::string free_path(const std::string& dir, const std::string& name) {
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (unsigned n = 0;; ++n) {
    const std::string candidate = n == 0 ? name : stem + " (" + std::to_string(n) + ")" + ext;
    const fs::path path = fs::path(dir) / candidate;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return path.string();
  }
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string path = free_path(download_directory(), download_base_name(suggested ? suggested : ""));
  webkit_download_set_allow_overwrite(download, FALSE);
  if (gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr)) {
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } else {
    webkit_download_cancel(download);
  }
  return TRUE;
}

// What a page sends is data, never a program: whatever mode the file was made with, it is not executable.
void on_finished(WebKitDownload* download, gpointer) {
  const gchar* uri = webkit_download_get_destination(download);
  gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  GStatBuf info;
  if (path && g_lstat(path, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111)) {
    g_chmod(path, info.st_mode & 0666);
  }
  g_free(path);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_set_allow_overwrite(download, FALSE);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

std::string download_base_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty()) return std::string(fallback_name);
  return name;
}

void confine_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace zv::fw::gtk
