#pragma once
// The signature checks of the installer kinds, behind one interface: each takes the installer file and the
// trusted signer, and answers nothing or why the file is refused. A kind without a check, or a check that
// cannot run, refuses the file: nothing unverified is ever started.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv::shell {

inline constexpr std::string_view kSignatureMissing = "installer signature: not signed";
inline constexpr std::string_view kSignatureBad = "installer signature: bad signature";
inline constexpr std::string_view kSignatureWrongSigner = "installer signature: signed by another signer";
inline constexpr std::string_view kSignatureUnknownKind =
    "installer signature: no check for this kind of installer";
// Followed by the reason.
inline constexpr std::string_view kSignatureUncheckable = "installer signature: cannot be checked: ";

// The publisher, as the build was configured: its OpenPGP public key (an exported key, binary) and the
// SHA-256 fingerprint of its code-signing certificate (64 hexadecimal digits, colons allowed). An empty
// value trusts no one for the kinds that use it.
struct TrustedSigner {
  std::string_view openpgp_key;
  std::string_view certificate_sha256;
};

using SignatureCheck = std::expected<void, std::string>;
using InstallerVerifier = SignatureCheck (*)(const std::filesystem::path& installer,
                                             const TrustedSigner& signer);

std::string uncheckable(std::string_view reason);

// ".appimage": the OpenPGP signature that AppImage tooling embeds in the ELF sections ".sha256_sig" and
// ".sig_key".
SignatureCheck verify_appimage_signature(const std::filesystem::path& installer, const TrustedSigner& signer);
// ".deb": the origin signature of debsigs, the member "_gpgorigin".
SignatureCheck verify_deb_signature(const std::filesystem::path& installer, const TrustedSigner& signer);
// ".exe" and ".msi": Authenticode, by osslsigncode, from the pinned code-signing certificate.
SignatureCheck verify_authenticode_signature(const std::filesystem::path& installer,
                                             const TrustedSigner& signer);

// The verifier of the installer's kind, by the lower-cased file name's ending; null for any other.
InstallerVerifier verifier_for(const std::filesystem::path& installer);

// The check of `installer` against `signer`, by its kind.
SignatureCheck verify_installer_signature_with(const std::filesystem::path& installer,
                                               const TrustedSigner& signer);

}  // namespace zv::shell
