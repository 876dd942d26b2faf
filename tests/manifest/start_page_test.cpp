// The embedded start page: the committed file and what the compiled-in table serves for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "manifest/embedded_assets.h"
#include "tests/manifest/project_files.h"

namespace zv::manifest {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(StartPage, FileIsTheBlankTenLinePage) {
  std::string page = as_text(test::read_project_file("dist-stub/index.html"));
  ASSERT_EQ(page.size(), 472u);
  ASSERT_EQ(std::count(page.begin(), page.end(), '\n'), 10);
  EXPECT_EQ(page.back(), '\n');
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<!--\n"));
  EXPECT_TRUE(page.ends_with("\n-->\n<html><body></body></html>\n"));
  EXPECT_EQ(page.find("-->"), page.rfind("-->")) << "one comment only";
  for (const char* absent : {"<title", "<script", "<style", "<head"}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  EXPECT_TRUE(
      std::all_of(page.begin(), page.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7f); }));
}

TEST(StartPage, TableServesExactlyThePageUnderItsKey) {
  EmbeddedAssetTable table = make_embedded_asset_table();
  auto page = table.get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, test::read_project_file("dist-stub/index.html"));
  EXPECT_EQ(page->size(), 472u);
  EXPECT_LT(compressed_start_page().size(), 472u);

  for (const char* other : {"/", "", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML",
                            "//index.html", "/index.html?x", "/index.html#top"}) {
    EXPECT_FALSE(table.get(other).has_value()) << '"' << other << '"';
  }
  EXPECT_EQ(table.keys(), std::vector<std::string>{"/index.html"});
}

TEST(StartPage, NoPageHasContentSecurityHashes) {
  EmbeddedAssetTable table = make_embedded_asset_table();
  for (const char* key : {"/index.html", "/", "index.html", "/other.html"}) {
    EXPECT_TRUE(table.csp_hashes(key).empty()) << key;
  }
}

TEST(StartPage, CopyServesTheSamePage) {
  auto original = std::make_unique<EmbeddedAssetTable>(make_embedded_asset_table());
  EmbeddedAssetTable copy = *original;
  original.reset();
  EXPECT_EQ(copy.get("/index.html"), test::read_project_file("dist-stub/index.html"));
}

// A damaged stream must give nothing rather than part of a page.
TEST(StartPage, DamagedStreamGivesNothing) {
  auto packed = compressed_start_page();
  std::vector<std::uint8_t> truncated(packed.begin(), packed.end() - 1);
  std::vector<std::uint8_t> trailing(packed.begin(), packed.end());
  trailing.push_back(0);
  std::vector<std::uint8_t> garbage(packed.size(), 0xff);
  for (const auto* bytes : {&truncated, &trailing, &garbage}) {
    EmbeddedAssetTable table({{"/index.html", *bytes}});
    EXPECT_FALSE(table.get("/index.html").has_value());
  }
}

}  // namespace
}  // namespace zv::manifest
