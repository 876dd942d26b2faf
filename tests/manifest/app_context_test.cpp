// The application context as a whole: every part in place, built from the same functions that the
// framework's users rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/bridge/global_api_script.h"
#include "framework/builder.h"
#include "framework/headless/headless_backend.h"
#include "manifest/app_context.h"
#include "manifest/command_access.h"
#include "manifest/permission_manifests.h"
#include "manifest/window_icon.h"
#include "tests/manifest/project_files.h"
#include "tests/support/driven_run.h"

namespace zv::manifest {
namespace {

template <typename Map>
std::vector<std::string> keys_of(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

ApplicationContext built_context() {
  EmbeddedAssetTable table = make_embedded_asset_table();
  ApplicationContext context;
  app_context(table, context);
  return context;
}

TEST(AppContext, HoldsEveryPart) {
  ApplicationContext context = built_context();

  EXPECT_EQ(context.config.product_name, "Zelvi-velto");
  EXPECT_EQ(context.config.version, "1.0.0");
  EXPECT_EQ(context.config.identifier, "io.zelvi.desktop.velto");
  EXPECT_EQ(context.config.defined_windows, 0u);
  EXPECT_TRUE(context.config.global_page_interface);
  EXPECT_EQ(context.config.bundle_icons.size(), 5u);

  ASSERT_NE(context.assets, nullptr);
  EXPECT_EQ(context.assets->get("/index.html"), test::read_project_file("dist-stub/index.html"));
  EXPECT_FALSE(context.assets->get("index.html").has_value());
  EXPECT_TRUE(context.assets->csp_hashes("/index.html").empty());

  EXPECT_EQ(context.default_window_icon.width, 16u);
  EXPECT_EQ(context.default_window_icon.height, 16u);
  auto pixels = window_icon_rgba();
  EXPECT_EQ(context.default_window_icon.rgba, std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
  EXPECT_FALSE(context.app_icon.has_value());

  EXPECT_EQ(context.package_info.name, "Zelvi-velto");
  EXPECT_EQ(context.package_info.version.to_string(), "1.0.0");
  EXPECT_EQ(context.pattern, fw::PagePattern::Direct);

  ASSERT_EQ(context.global_scripts.size(), 1u);
  EXPECT_EQ(context.global_scripts[0], std::string(fw::global_api_script()));
  EXPECT_FALSE(context.global_scripts[0].empty());
}

TEST(AppContext, CarriesTheManifestsAndTheAccessTable) {
  ApplicationContext context = built_context();
  std::vector<std::string> keys = keys_of(context.manifests);
  EXPECT_EQ(keys, keys_of(build_permission_manifests()));
  EXPECT_EQ(keys.size(), 11u);
  EXPECT_TRUE(context.manifests.contains(std::string(kAppManifestKey)));
  EXPECT_TRUE(context.manifests.contains("core"));

  auto table = build_command_access_table();
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_FALSE(context.access_table.allowed_commands.empty());
  EXPECT_EQ(keys_of(context.access_table.allowed_commands), keys_of(table->allowed_commands));
  EXPECT_EQ(keys_of(context.access_table.denied_commands), keys_of(table->denied_commands));
}

TEST(AppContext, KeepsItsOwnCopyOfTheTable) {
  auto table = std::make_unique<EmbeddedAssetTable>(make_embedded_asset_table());
  ApplicationContext context;
  app_context(*table, context);
  ASSERT_NE(context.assets, nullptr);
  EXPECT_NE(static_cast<const void*>(context.assets.get()), static_cast<const void*>(table.get()));
  table.reset();
  EXPECT_EQ(context.assets->get("/index.html"), test::read_project_file("dist-stub/index.html"));
}

// The configuration defines no window: an application built from the context without a setup hook runs
// with no window open, and a window that sets no icon of its own shows the 16-pixel window icon.
TEST(AppContext, StartsWithNoWindowAndGivesWindowsTheDefaultIcon) {
  auto backend = std::make_unique<fw::headless::HeadlessBackend>();
  fw::headless::HeadlessBackend* headless = backend.get();
  auto app = fw::Builder{}.build(built_context(), std::move(backend));
  ASSERT_TRUE(app) << app.error().message;

  std::optional<std::size_t> windows_at_start;
  std::optional<fw::headless::WindowRecord> opened;
  const int code = fw::test::run_driven(
      *app,
      [&](fw::AppHandle handle) {
        (void)handle.call_on_main([&] { windows_at_start = handle.windows().size(); });
        fw::WindowOptions options;
        options.label = "private-1";
        if (auto window = handle.create_window(std::move(options)); window)
          opened = headless->window("private-1");
        handle.exit(0);
      },
      std::chrono::seconds(20));
  EXPECT_EQ(code, 0);

  EXPECT_EQ(windows_at_start, 0u);
  ASSERT_TRUE(opened);
  auto pixels = window_icon_rgba();
  EXPECT_EQ(opened->icon.width, 16u);
  EXPECT_EQ(opened->icon.height, 16u);
  EXPECT_EQ(opened->icon.rgba, std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
}

}  // namespace
}  // namespace zv::manifest
