// No installer kind has a signature check built in yet, so every installer is refused: an installer
// that cannot be verified is never started.
#include "src/main/installer_signature.h"

namespace zv::shell {
namespace {

constexpr const char* kNoVerifier = "installer signature not verified: no signature check is built for this installer";

}  // namespace

std::expected<void, std::string> verify_installer_signature(const std::filesystem::path&) {
  return std::unexpected(kNoVerifier);
}

}  // namespace zv::shell
