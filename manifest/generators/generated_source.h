#pragma once
// What the build steps share: reading their input whole, and writing constant bytes out as the source of
// a C++ array.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zv::generators {

// Every byte of the file, or nothing when it cannot be opened.
inline std::optional<std::vector<std::uint8_t>> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "constexpr std::uint8_t <name>[<size>] = {...};" with sixteen bytes to a line.
inline std::string byte_array(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::ostringstream out;
  out << "constexpr std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
  }
  out << "\n};\n";
  return out.str();
}

// Replaces the file with `text`; false when it cannot be written.
inline bool write_file(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace zv::generators
