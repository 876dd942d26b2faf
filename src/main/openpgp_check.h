#pragma once
// A detached OpenPGP signature checked by gpgv against the publisher's key alone: the key is written into a
// private home directory for this one check, so neither the user's keyring nor their configuration takes
// part.
#include <filesystem>
#include <string_view>

#include "src/main/installer_verifier.h"
#include "src/main/private_directory.h"

namespace zv::shell {

// `signature` must sign `data`, made by `key` (an exported OpenPGP key, binary).
SignatureCheck check_openpgp_signature(const PrivateDirectory& home, std::string_view key,
                                       const std::filesystem::path& signature,
                                       const std::filesystem::path& data);

}  // namespace zv::shell
