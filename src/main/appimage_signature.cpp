// The signature that AppImage tooling embeds: an ASCII-armored detached OpenPGP signature, padded with NUL
// bytes, in the ELF section ".sha256_sig" (the signer's public key beside it in ".sig_key"). What it signs
// is the 64 lower-case hexadecimal digits of the SHA-256 digest of the whole file, taken with the bytes of
// both sections set to zero. Only the publisher's built-in key is trusted; the key in ".sig_key" is not.
#include <elf.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "framework/error.h"
#include "src/main/installer_file.h"
#include "src/main/installer_verifier.h"
#include "src/main/openpgp_check.h"
#include "src/main/private_directory.h"

namespace zv::shell {
namespace {

constexpr std::string_view kSignatureSection = ".sha256_sig";
constexpr std::string_view kKeySection = ".sig_key";
constexpr std::uint64_t kMaxSections = 4096;
constexpr std::uint64_t kMaxNameTable = 1 << 20;
constexpr std::uint64_t kMaxSignature = 64 * 1024;
constexpr std::uint64_t kMaxKeySection = 1 << 20;

struct Range {
  std::uint64_t offset = 0, size = 0;
};

struct SignedSections {
  std::optional<Range> signature;
  std::optional<Range> key;
};

template <class T>
T load(const std::string& bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Finds the two sections in the section header table of a 64-bit little-endian ELF file.
std::expected<SignedSections, std::string> find_sections(const InstallerFile& file) {
  const auto header = file.read(0, sizeof(Elf64_Ehdr));
  if (!header || std::memcmp(header->data(), ELFMAG, SELFMAG) != 0)
    return std::unexpected(uncheckable("not an ELF file"));
  const auto ehdr = load<Elf64_Ehdr>(*header, 0);
  if (ehdr.e_ident[EI_CLASS] != ELFCLASS64 || ehdr.e_ident[EI_DATA] != ELFDATA2LSB)
    return std::unexpected(uncheckable("not a 64-bit little-endian ELF file"));
  if (ehdr.e_shentsize != sizeof(Elf64_Shdr) || ehdr.e_shnum == 0 || ehdr.e_shnum > kMaxSections ||
      ehdr.e_shstrndx >= ehdr.e_shnum)
    return std::unexpected(uncheckable("no readable section table"));
  const auto table = file.read(ehdr.e_shoff, std::uint64_t{ehdr.e_shnum} * sizeof(Elf64_Shdr));
  if (!table) return std::unexpected(uncheckable("no readable section table"));
  auto section = [&](std::size_t i) { return load<Elf64_Shdr>(*table, i * sizeof(Elf64_Shdr)); };
  const Elf64_Shdr names = section(ehdr.e_shstrndx);
  if (names.sh_type == SHT_NOBITS || names.sh_size > kMaxNameTable)
    return std::unexpected(uncheckable("no readable section names"));
  const auto name_table = file.read(names.sh_offset, names.sh_size);
  if (!name_table) return std::unexpected(uncheckable("no readable section names"));

  SignedSections found;
  for (std::size_t i = 0; i < ehdr.e_shnum; ++i) {
    const Elf64_Shdr s = section(i);
    if (s.sh_name >= name_table->size()) continue;
    const std::string_view rest = std::string_view(*name_table).substr(s.sh_name);
    const std::string_view name = rest.substr(0, rest.find('\0'));
    std::optional<Range>* slot = name == kSignatureSection ? &found.signature
                                 : name == kKeySection     ? &found.key
                                                           : nullptr;
    if (!slot) continue;
    // Two sections of one name would leave it open which one was signed.
    if (slot->has_value()) return std::unexpected(std::string(kSignatureBad));
    if (s.sh_type == SHT_NOBITS || s.sh_offset > file.size() || s.sh_size > file.size() - s.sh_offset)
      return std::unexpected(std::string(kSignatureBad));
    *slot = Range{s.sh_offset, s.sh_size};
  }
  return found;
}

// The SHA-256 digest of the file with the bytes of `blank` read as zeros, as lower-case hexadecimal digits.
std::expected<std::string, std::string> digest_with_blanks(const InstallerFile& file,
                                                           const std::vector<Range>& blank) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
    return std::unexpected(uncheckable("no SHA-256 digest"));
  constexpr std::uint64_t kChunk = 1 << 20;
  for (std::uint64_t at = 0; at < file.size(); at += kChunk) {
    const std::uint64_t length = std::min(kChunk, file.size() - at);
    auto chunk = file.read(at, length);
    if (!chunk) return std::unexpected(uncheckable(chunk.error()));
    for (const Range& r : blank) {
      const std::uint64_t from = std::max(at, r.offset), to = std::min(at + length, r.offset + r.size);
      if (from < to) std::memset(chunk->data() + (from - at), 0, to - from);
    }
    EVP_DigestUpdate(context.get(), chunk->data(), chunk->size());
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &digest_length) != 1)
    return std::unexpected(uncheckable("no SHA-256 digest"));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < digest_length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

}  // namespace

SignatureCheck verify_appimage_signature(const std::filesystem::path& installer,
                                         const TrustedSigner& signer) {
  const auto file = InstallerFile::open(installer);
  if (!file) return std::unexpected(uncheckable(file.error()));
  const auto sections = find_sections(*file);
  ZV_TRY(sections);
  if (!sections->signature || sections->signature->size == 0)
    return std::unexpected(std::string(kSignatureMissing));
  if (sections->signature->size > kMaxSignature || (sections->key && sections->key->size > kMaxKeySection))
    return std::unexpected(std::string(kSignatureBad));

  auto signature = file->read(sections->signature->offset, sections->signature->size);
  if (!signature) return std::unexpected(uncheckable(signature.error()));
  signature->resize(std::min(signature->size(), signature->find('\0')));
  if (signature->empty()) return std::unexpected(std::string(kSignatureMissing));

  std::vector<Range> blank{*sections->signature};
  if (sections->key) blank.push_back(*sections->key);
  const auto digest = digest_with_blanks(*file, blank);
  ZV_TRY(digest);

  auto home = PrivateDirectory::create("zelvi-verify");
  if (!home) return std::unexpected(uncheckable(home.error()));
  const auto signature_file = home->write("signature.asc", *signature);
  if (!signature_file) return std::unexpected(uncheckable(signature_file.error()));
  const auto digest_file = home->write("digest", *digest);
  if (!digest_file) return std::unexpected(uncheckable(digest_file.error()));
  return check_openpgp_signature(*home, signer.openpgp_key, *signature_file, *digest_file);
}

}  // namespace zv::shell
