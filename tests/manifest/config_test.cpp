// The configuration and the package information that the application gives the framework.
#include <gtest/gtest.h>

#include <filesystem>

#include "manifest/package_info.h"
#include "manifest/shell_config.h"
#include "tests/manifest/project_files.h"

namespace zv::manifest {
namespace {

TEST(ShellConfig, IdentityAndSettings) {
  ShellConfig config = shell_config();
  EXPECT_EQ(config.product_name, "Zelvi-velto");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_EQ(config.identifier, "io.zelvi.desktop.velto");
  EXPECT_EQ(config.defined_windows, 0u);
  EXPECT_TRUE(config.global_page_interface);
  EXPECT_FALSE(config.content_security_policy.has_value());
  EXPECT_FALSE(config.publisher.has_value());
}

// Setup takes the second point-separated component in place of the absent publisher.
TEST(ShellConfig, IdentifiersSecondComponentIsTheMaker) {
  ShellConfig config = shell_config();
  std::string_view id = config.identifier;
  std::size_t first = id.find('.');
  ASSERT_NE(first, std::string_view::npos);
  std::size_t second = id.find('.', first + 1);
  EXPECT_EQ(id.substr(first + 1, second - first - 1), "zelvi");
}

TEST(ShellConfig, FrontendDirIsTheStubBesideTheManifest) {
  ShellConfig config = shell_config();
  EXPECT_EQ(config.frontend_dir, std::filesystem::path("../dist-stub"));
  auto resolved = test::project_dir() / "manifest" / config.frontend_dir;
  EXPECT_TRUE(std::filesystem::is_regular_file(resolved / "index.html")) << resolved;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(resolved)) ++files;
  EXPECT_EQ(files, 1u) << "the directory holds the one page";
}

TEST(ShellConfig, BundleIconsAreAbsolutePathsOfTheProjectInOrder) {
  ShellConfig config = shell_config();
  const char* relative[] = {"desktop-icons/32x32.png", "desktop-icons/128x128.png",
                            "desktop-icons/128x128@2x.png", "desktop-icons/icon.png",
                            "desktop-icons/icon.ico"};
  ASSERT_EQ(config.bundle_icons.size(), std::size(relative));
  for (std::size_t i = 0; i < std::size(relative); ++i) {
    const auto& icon = config.bundle_icons[i];
    EXPECT_TRUE(icon.is_absolute()) << icon;
    EXPECT_TRUE(std::filesystem::equivalent(icon, test::project_dir() / relative[i])) << icon;
  }
}

TEST(PackageInfo, Values) {
  auto info = app_package_info();
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->name, "Zelvi-velto");
  EXPECT_EQ(info->version, (fw::SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(info->version.to_string(), "1.0.0");
  EXPECT_EQ(info->authors, "Zelvi");
  EXPECT_EQ(info->description, "Zelvi desktop standalone \xE2\x80\x94 velto");
  EXPECT_EQ(info->crate_name, "zelvi_velto");
}

}  // namespace
}  // namespace zv::manifest
