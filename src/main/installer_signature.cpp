// The updater's check: the installer's kind picks its verifier, and the publisher of this build is the
// trusted signer.
#include "src/main/installer_signature.h"

#include <array>
#include <utility>

#include "manifest/platform_hosts.h"
#include "src/main/installer_verifier.h"

namespace zv::shell {
namespace {

struct KindVerifier {
  std::string_view ending;
  InstallerVerifier verify;
};

constexpr std::array kVerifiers{
    KindVerifier{".appimage", verify_appimage_signature},
    KindVerifier{".deb", verify_deb_signature},
    KindVerifier{".exe", verify_authenticode_signature},
    KindVerifier{".msi", verify_authenticode_signature},
};

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string uncheckable(std::string_view reason) {
  return std::string(kSignatureUncheckable) + std::string(reason);
}

InstallerVerifier verifier_for(const std::filesystem::path& installer) {
  const std::string name = lower_ascii(installer.filename().string());
  for (const auto& kind : kVerifiers)
    if (name.size() > kind.ending.size() && name.ends_with(kind.ending)) return kind.verify;
  return nullptr;
}

SignatureCheck verify_installer_signature_with(const std::filesystem::path& installer,
                                               const TrustedSigner& signer) {
  const InstallerVerifier verify = verifier_for(installer);
  if (!verify) return std::unexpected(std::string(kSignatureUnknownKind));
  return verify(installer, signer);
}

std::expected<void, std::string> verify_installer_signature(const std::filesystem::path& installer) {
  return verify_installer_signature_with(installer, TrustedSigner{hosts::publisher_openpgp_key(),
                                                                  hosts::publisher_certificate_sha256()});
}

}  // namespace zv::shell
