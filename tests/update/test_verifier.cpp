// The installer check of the updater's tests, in place of the product's: a file passes when it holds the
// marker below, and is refused with the text below when it does not. The tests link this translation
// unit instead of the product's verifier, so they can drive what happens after a passed check.
#include <fstream>
#include <iterator>
#include <string>

#include "src/main/installer_signature.h"
#include "tests/update/test_verifier.h"

namespace zv::shell {

std::expected<void, std::string> verify_installer_signature(const std::filesystem::path& installer) {
  std::ifstream in(installer, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (content.find(testing::kTestSignedMarker) == std::string::npos)
    return std::unexpected(testing::kTestRefusal);
  if (content.find(testing::kChangedWhileCheckedMarker) != std::string::npos) {
    std::ofstream(installer, std::ios::binary | std::ios::app) << 'x';
  }
  return {};
}

}  // namespace zv::shell
