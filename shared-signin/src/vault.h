#pragma once
// The credential vault entry that holds the shared record: one generic credential named by the account
// and the service, kept in the user's Secret Service (see vault_schema.h), never in a plain file. The
// platform's other desktop applications read and write the same entry. The process keeps one connection
// to the Secret Service and one session on it for all of its calls.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shared-signin/src/shared_record.h"

namespace zv::signin {

struct VaultIds {
  std::string service;  // "ir.zelvi.desktop.signin"
  std::string account;  // "shared"
};

// The credential named by the ids: its target name (account, a point, service) and its user name.
struct VaultEntry {
  std::string target;
  std::string user;
};

// The largest secret: 1,280 UTF-16 code units, 2,560 bytes.
inline constexpr std::size_t kVaultSecretMaxUnits = 1280;

VaultIds vault_ids();

// Binds to the entry; fails only when a name is longer than its field allows.
std::expected<VaultEntry, std::string> open_vault_entry(const VaultIds& ids);

// The stored record, looked up in every collection; no record when there is no entry (also when there is
// no default collection at all) or its text is not a valid record; an error text when the Secret Service
// cannot be used (absent, not answering), the entry is locked, or the secret is not UTF-16LE.
std::expected<std::optional<SharedRecord>, std::string> vault_load(const VaultIds& ids);

// Stores `text` as the entry's secret in the default collection, replacing an existing entry whole; a
// missing or locked default collection is an error. More than 1,280 UTF-16 code units are refused before
// the Secret Service is called.
std::expected<void, std::string> vault_store(const VaultIds& ids, std::string_view text);

// Deletes the entry wherever it is; a missing entry counts as success, a locked one is an error.
std::expected<void, std::string> vault_delete(const VaultIds& ids);

}  // namespace zv::signin
