#pragma once
// Reading the project's committed files (the start page, the icons) from the source tree.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zv::manifest::test {

inline std::filesystem::path project_dir() { return ZV_TEST_PROJECT_DIR; }

inline std::vector<std::uint8_t> read_project_file(const std::filesystem::path& relative) {
  std::ifstream in(project_dir() / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zv::manifest::test
