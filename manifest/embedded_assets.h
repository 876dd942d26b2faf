#pragma once
// The pages compiled into the program: one, the start page "/index.html" from dist-stub/. Its bytes are
// stored Brotli-compressed (compressed by the build) and decompressed each time the framework asks for it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"

namespace zv::manifest {

// The compressed start page, constant data written by the build.
std::span<const std::uint8_t> compressed_start_page();

class EmbeddedAssetTable final : public fw::AssetTable {
 public:
  struct Entry {
    std::string_view key;                  // the exact lookup key, such as "/index.html"
    std::span<const std::uint8_t> brotli;  // the page, Brotli-compressed
  };

  explicit EmbeddedAssetTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  // The decompressed bytes of the page stored under exactly this key, or nothing.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  // No page carries content-security hashes, so the list is empty for every key.
  std::vector<std::string> csp_hashes(std::string_view key) const override;

 private:
  std::vector<Entry> entries_;
};

// The table of the program's pages, made from the constant data; `main` builds it once.
EmbeddedAssetTable make_embedded_asset_table();

}  // namespace zv::manifest
