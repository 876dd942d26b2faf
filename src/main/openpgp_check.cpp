#include "src/main/openpgp_check.h"

#include <sstream>
#include <string>

#include "src/main/bounded_tool.h"

namespace zv::shell {
namespace {

// The status lines that gpgv writes for machines ("[GNUPG:] KEYWORD ..."), by keyword.
bool has_status(const std::string& status, std::string_view keyword) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    constexpr std::string_view prefix = "[GNUPG:] ";
    if (!line.starts_with(prefix)) continue;
    const std::string_view rest = std::string_view(line).substr(prefix.size());
    if (rest.substr(0, rest.find(' ')) == keyword) return true;
  }
  return false;
}

}  // namespace

SignatureCheck check_openpgp_signature(const PrivateDirectory& home, std::string_view key,
                                       const std::filesystem::path& signature,
                                       const std::filesystem::path& data) {
  if (key.empty()) return std::unexpected(uncheckable("no publisher key is built in"));
  auto keyring = home.write("publisher.gpg", key);
  if (!keyring) return std::unexpected(uncheckable(keyring.error()));
  const auto run = run_bounded_tool("gpgv",
                                    {"--homedir", home.path().string(), "--keyring", keyring->string(),
                                     "--status-fd", "1", "--", signature.string(), data.string()},
                                    ToolLimits{.time = std::chrono::seconds(120)});
  if (!run) return std::unexpected(uncheckable("gpgv: " + run.error()));
  if (run->timed_out) return std::unexpected(uncheckable("gpgv took too long"));
  const std::string& status = run->standard_output;
  // Only a good, valid signature with a clean exit passes; everything else refuses.
  if (run->exit_status == 0 && has_status(status, "GOODSIG") && has_status(status, "VALIDSIG")) return {};
  if (has_status(status, "NO_PUBKEY")) return std::unexpected(std::string(kSignatureWrongSigner));
  if (has_status(status, "NODATA") && !has_status(status, "NEWSIG"))
    return std::unexpected(std::string(kSignatureMissing));
  return std::unexpected(std::string(kSignatureBad));
}

}  // namespace zv::shell
