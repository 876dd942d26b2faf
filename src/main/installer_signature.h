#pragma once
// The signature check of a downloaded installer, run before the updater starts it. It may run programs
// and read the whole file, so it is called off the main thread.
#include <expected>
#include <filesystem>
#include <string>

namespace zv::shell {

// Checks that `installer` is signed by the publisher configured at build time; the error names why not.
std::expected<void, std::string> verify_installer_signature(const std::filesystem::path& installer);

}  // namespace zv::shell
