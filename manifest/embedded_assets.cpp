#include "manifest/embedded_assets.h"

#include <brotli/decode.h>

#include <memory>

namespace zv::manifest {
namespace {

constexpr std::string_view kStartPageKey = "/index.html";

// Decodes a whole Brotli stream; nothing when the stream is damaged or ends early.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> packed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  std::size_t available_in = packed.size();
  const std::uint8_t* next_in = packed.data();
  while (true) {
    std::uint8_t chunk[4096];
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk, next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;  // bytes after the end of the stream
      return out;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return decompress(entry.brotli);
  }
  return std::nullopt;
}

std::vector<std::string> EmbeddedAssetTable::keys() const {
  std::vector<std::string> keys;
  for (const Entry& entry : entries_) keys.emplace_back(entry.key);
  return keys;
}

std::vector<std::string> EmbeddedAssetTable::csp_hashes(std::string_view) const { return {}; }

EmbeddedAssetTable make_embedded_asset_table() {
  return EmbeddedAssetTable({{kStartPageKey, compressed_start_page()}});
}

}  // namespace zv::manifest
