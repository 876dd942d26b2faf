// Authenticode signatures of Windows installers (".exe", ".msi"), checked with osslsigncode. The trust is
// the pinned SHA-256 fingerprint of the publisher's code-signing certificate: the signature's signer must
// be that certificate, and osslsigncode must find the signature valid over the file with that leaf
// required. The certificates the signature carries, and the system's authorities, serve only to build the
// certificate chain that osslsigncode insists on; they decide nothing about whom to trust.
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "framework/error.h"
#include "src/main/bounded_tool.h"
#include "src/main/installer_file.h"
#include "src/main/installer_verifier.h"
#include "src/main/private_directory.h"

namespace zv::shell {
namespace {

constexpr std::size_t kMaxSignatureBlob = 1 << 20;
constexpr const char* kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";
constexpr auto kToolTime = std::chrono::seconds(120);

// The pin as 64 lower-case hexadecimal digits (colons and blanks dropped), or nothing when it is not one.
std::optional<std::string> normalised_pin(std::string_view pin) {
  std::string hex;
  for (char c : pin) {
    if (c == ':' || c == ' ') continue;
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    hex.push_back(c);
  }
  if (hex.size() != 64) return std::nullopt;
  return hex;
}

std::string sha256_hex(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

struct SignerInfo {
  std::string fingerprint;  // of the one signer's certificate
  std::string chain_pem;    // every certificate the signature carries
};

// The PKCS #7 part of what osslsigncode extracted: older versions write a PE signature with its
// WIN_CERTIFICATE header (length, revision 2.0, type PKCS #7 signed-data) in front.
std::string_view pkcs7_part(std::string_view blob) {
  if (blob.size() < 8 || blob[0] == 0x30) return blob;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(blob[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(blob[at + 1])) << 8;
  };
  const std::uint64_t length = u16(0) | std::uint64_t{u16(2)} << 16;
  if (u16(4) != 0x0200 || u16(6) != 0x0002 || length < 8 || length > blob.size()) return {};
  return blob.substr(8, length - 8);
}

// Reads the signature blob that osslsigncode extracted: one PKCS #7 signed-data with exactly one signer,
// whose certificate the blob itself carries.
std::expected<SignerInfo, std::string> read_signer(std::string_view blob) {
  const std::string_view der = pkcs7_part(blob);
  if (der.empty()) return std::unexpected(std::string(kSignatureBad));
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())),
                                                   PKCS7_free);
  if (!p7 || !PKCS7_type_is_signed(p7.get())) return std::unexpected(std::string(kSignatureBad));
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(p7.get());
  if (!infos || sk_PKCS7_SIGNER_INFO_num(infos) != 1) return std::unexpected(std::string(kSignatureBad));
  std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> signers(PKCS7_get0_signers(p7.get(), nullptr, 0),
                                                                     [](STACK_OF(X509) * s) {
                                                                       sk_X509_free(s);
                                                                     });
  if (!signers || sk_X509_num(signers.get()) != 1) return std::unexpected(std::string(kSignatureBad));
  SignerInfo out;
  out.fingerprint = sha256_hex(sk_X509_value(signers.get(), 0));
  if (out.fingerprint.empty()) return std::unexpected(std::string(kSignatureBad));

  std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), BIO_free);
  STACK_OF(X509)* carried = p7->d.sign->cert;
  for (int i = 0; pem && carried && i < sk_X509_num(carried); ++i)
    PEM_write_bio_X509(pem.get(), sk_X509_value(carried, i));
  if (pem) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(pem.get(), &data);
    if (length > 0) out.chain_pem.assign(data, static_cast<std::size_t>(length));
  }
  return out;
}

std::string system_authorities() {
  std::ifstream in(kSystemAuthorities, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

SignatureCheck verify_authenticode_signature(const std::filesystem::path& installer,
                                             const TrustedSigner& signer) {
  const auto pin = normalised_pin(signer.certificate_sha256);
  if (!pin) return std::unexpected(uncheckable("no publisher certificate fingerprint is built in"));
  // The file must be there and be a regular file before any tool is given its name.
  if (const auto file = InstallerFile::open(installer); !file)
    return std::unexpected(uncheckable(file.error()));
  auto home = PrivateDirectory::create("zelvi-verify");
  if (!home) return std::unexpected(uncheckable(home.error()));

  const std::filesystem::path blob = home->path() / "signature.der";
  const auto extracted =
      run_bounded_tool("osslsigncode",
                       {"extract-signature", "-in", installer.string(), "-out", blob.string()},
                       {.time = kToolTime});
  if (!extracted) return std::unexpected(uncheckable("osslsigncode: " + extracted.error()));
  if (extracted->timed_out) return std::unexpected(uncheckable("osslsigncode took too long"));
  if (extracted->exit_status != 0) {
    // How osslsigncode (2.5 to 2.9) says that a file carries no signature at all; anything else it fails
    // on is a signature it cannot read.
    const std::string said = extracted->standard_output + extracted->standard_error;
    for (const char* none : {"No signature found", "does not have any signature", "has no signature"})
      if (said.find(none) != std::string::npos) return std::unexpected(std::string(kSignatureMissing));
    return std::unexpected(std::string(kSignatureBad));
  }
  const auto blob_file = InstallerFile::open(blob);
  if (!blob_file || blob_file->size() == 0 || blob_file->size() > kMaxSignatureBlob)
    return std::unexpected(std::string(kSignatureBad));
  const auto der = blob_file->read(0, blob_file->size());
  if (!der) return std::unexpected(uncheckable(der.error()));

  const auto signer_info = read_signer(*der);
  ZV_TRY(signer_info);
  if (signer_info->fingerprint != *pin) return std::unexpected(std::string(kSignatureWrongSigner));

  const auto authorities = home->write("chain.pem", signer_info->chain_pem + system_authorities());
  if (!authorities) return std::unexpected(uncheckable(authorities.error()));
  const auto verified = run_bounded_tool("osslsigncode",
                                         {"verify", "-in", installer.string(), "-CAfile",
                                          authorities->string(), "-require-leaf-hash", "sha256:" + *pin},
                                         {.time = kToolTime});
  if (!verified) return std::unexpected(uncheckable("osslsigncode: " + verified.error()));
  if (verified->timed_out) return std::unexpected(uncheckable("osslsigncode took too long"));
  if (verified->exit_status != 0) return std::unexpected(std::string(kSignatureBad));
  return {};
}

}  // namespace zv::shell
