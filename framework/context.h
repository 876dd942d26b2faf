#pragma once
// What the framework must know about an application before its first window exists. Built once, handed
// to the application builder, never changed afterwards.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/acl/command_access_table.h"
#include "framework/acl/permission_manifest.h"

namespace zv::fw {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release identifiers after '-', empty when none
  std::string build;  // build metadata after '+', empty when none
  std::string to_string() const;
  // Semantic Versioning 2.0.0; nothing may follow the build metadata.
  static std::optional<SemVer> parse(std::string_view text);
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

struct WindowConfig;  // the configuration may define windows; this application defines none

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::filesystem::path frontend_dir;
  std::vector<std::filesystem::path> bundle_icons;
  std::optional<std::string> publisher;
  bool global_page_interface = false;  // inject the framework's page interface into every page
  std::optional<std::string> content_security_policy;
  std::size_t defined_windows = 0;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

// The application's embedded pages; the framework serves them from its local origin.
class AssetTable {
 public:
  virtual ~AssetTable() = default;
  virtual void setup() const {}
  // The decompressed bytes of the page stored under exactly this key ("/index.html"), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
  // Content-security hashes for every page, followed by the page's own.
  virtual std::vector<std::string> csp_hashes(std::string_view key) const = 0;
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

enum class PagePattern { Direct };

struct Context {
  Config config;
  std::shared_ptr<const AssetTable> assets;
  Icon default_window_icon;
  std::optional<Icon> app_icon;
  PackageInfo package_info;
  PagePattern pattern = PagePattern::Direct;
  acl::ManifestMap manifests;
  acl::CommandAccessTable access_table;
  std::vector<std::string> global_scripts;
};

}  // namespace zv::fw
