#include "src/main/installer_name.h"

#include <gtest/gtest.h>

namespace zv::shell {
namespace {

TEST(InstallerFileName, KeepsTheLastPartsPermittedCharactersAndChecksTheKind) {
  struct Case {
    std::string filename;
    std::expected<std::string, std::string> name;
  };
  const std::string permitted128 = std::string(124, 'a') + ".exe";
  const Case cases[] = {
      {"C:\\Downloads\\Setup v2 (x64).EXE", "Setupv2x64.EXE"},
      {"..\\..\\evil.exe", "evil.exe"},
      {"../../evil.exe", "evil.exe"},
      {"a/b\\c/setup.msi", "setup.msi"},
      {"Zelvi-Velto_1.2.AppImage", "Zelvi-Velto_1.2.AppImage"},
      {"zelvi.DEB", "zelvi.DEB"},
      {"..setup.exe..", "setup.exe"},        // points go from both ends
      {"s\xC3\xA9tup\x01.msi", "stup.msi"},  // non-ASCII and control bytes are dropped
      {permitted128, permitted128},
      {"  " + permitted128 + "  ", permitted128},  // dropped characters do not count
      {"update.zip", std::unexpected("unsupported installer kind")},
      {"setup.exe.zip", std::unexpected("unsupported installer kind")},
      {"setupexe", std::unexpected("unsupported installer kind")},
      {"setup.exe/", std::unexpected("bad installer name")},  // nothing after the last slash
      {"...", std::unexpected("bad installer name")},
      {"/", std::unexpected("bad installer name")},
      {"", std::unexpected("bad installer name")},
      {"()[] !", std::unexpected("bad installer name")},
      {"a" + permitted128, std::unexpected("bad installer name")},  // 129 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(installer_file_name(c.filename), c.name) << c.filename;
}

TEST(InstallerKind, IsTheLowerCasedEnding) {
  EXPECT_EQ(installer_kind("A.EXE"), InstallerKind::Exe);
  EXPECT_EQ(installer_kind("a.Msi"), InstallerKind::Msi);
  EXPECT_EQ(installer_kind("a.APPIMAGE"), InstallerKind::AppImage);
  EXPECT_EQ(installer_kind("a.deb"), InstallerKind::Deb);
  EXPECT_EQ(installer_kind("a.exe.deb"), InstallerKind::Deb);
  EXPECT_EQ(installer_kind("deb"), std::nullopt);
}

}  // namespace
}  // namespace zv::shell
