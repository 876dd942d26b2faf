// The origin signature that debsigs adds to a Debian package: the ar member "_gpgorigin", a detached
// OpenPGP signature over the members "debian-binary", "control.tar.*" and "data.tar.*" concatenated in
// that order. The package must hold exactly those three, in that order; further members are accepted only
// when their name begins with "_", as the package tools ignore those.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "src/main/installer_file.h"
#include "src/main/installer_verifier.h"
#include "src/main/openpgp_check.h"
#include "src/main/private_directory.h"

namespace zv::shell {
namespace {

constexpr std::string_view kOrigin = "_gpgorigin";
constexpr std::size_t kMaxOriginSignature = 64 * 1024;

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Which signed part a member is, in the order they must come.
int signed_part(std::string_view name) {
  if (name == "debian-binary") return 0;
  if (name == "control.tar" || name.starts_with("control.tar.")) return 1;
  if (name == "data.tar" || name.starts_with("data.tar.")) return 2;
  return -1;
}

// Appends the member's data to the file `out_fd`.
std::expected<void, std::string> copy_member(archive* a, int out_fd) {
  char buffer[64 * 1024];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n == 0) return {};
    if (n < 0)
      return std::unexpected(
          std::string(archive_error_string(a) ? archive_error_string(a) : "unreadable member"));
    for (la_ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out_fd, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return std::unexpected(std::string(std::strerror(errno)));
      done += w;
    }
  }
}

std::expected<std::string, std::string> read_small_member(archive* a, std::size_t limit) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0)
      return std::unexpected(
          std::string(archive_error_string(a) ? archive_error_string(a) : "unreadable member"));
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::unexpected(std::string("too large"));
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

SignatureCheck verify_deb_signature(const std::filesystem::path& installer, const TrustedSigner& signer) {
  const auto file = InstallerFile::open(installer);
  if (!file) return std::unexpected(uncheckable(file.error()));
  auto home = PrivateDirectory::create("zelvi-verify");
  if (!home) return std::unexpected(uncheckable(home.error()));
  const std::filesystem::path signed_data = home->path() / "signed-data";
  const int out = ::open(signed_data.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return std::unexpected(uncheckable(std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{out};

  Archive a(archive_read_new(), archive_read_free);
  if (!a) return std::unexpected(uncheckable("no archive reader"));
  archive_read_support_format_ar(a.get());
  if (archive_read_open_fd(a.get(), file->fd(), 64 * 1024) != ARCHIVE_OK)
    return std::unexpected(uncheckable("not a Debian package"));

  int next_part = 0;
  std::optional<std::string> origin;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return std::unexpected(uncheckable("not a readable Debian package"));
    const char* raw_name = archive_entry_pathname(entry);
    const std::string_view name = raw_name ? raw_name : "";
    const int part = signed_part(name);
    if (part >= 0) {
      if (part != next_part) return std::unexpected(std::string(kSignatureBad));
      if (auto copied = copy_member(a.get(), out); !copied)
        return std::unexpected(uncheckable(copied.error()));
      ++next_part;
    } else if (name == kOrigin) {
      if (origin) return std::unexpected(std::string(kSignatureBad));
      auto bytes = read_small_member(a.get(), kMaxOriginSignature);
      if (!bytes) return std::unexpected(std::string(kSignatureBad));
      origin = std::move(*bytes);
    } else if (!name.starts_with("_")) {
      // A member that the signature does not cover and that the package tools would not ignore.
      return std::unexpected(std::string(kSignatureBad));
    }
  }
  if (next_part != 3) return std::unexpected(uncheckable("not a complete Debian package"));
  if (!origin || origin->empty()) return std::unexpected(std::string(kSignatureMissing));
  const auto signature = home->write("origin.sig", *origin);
  if (!signature) return std::unexpected(uncheckable(signature.error()));
  return check_openpgp_signature(*home, signer.openpgp_key, *signature, signed_data);
}

}  // namespace zv::shell
