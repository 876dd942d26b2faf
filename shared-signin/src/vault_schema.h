#pragma once
// How the shared record's credential is kept in the freedesktop Secret Service, so that every desktop
// application of the platform on this machine finds the same item. It mirrors one Windows generic
// credential: an item of the schema below in the default collection, whose attributes carry the
// credential's target name and user name, and whose secret is the record's JSON text as UTF-16LE bytes
// (content type "application/octet-stream"). The item is found by schema and target alone.
#include <libsecret/secret.h>

namespace zv::signin {

inline constexpr const char* kVaultSchemaName = "ir.zelvi.desktop.signin.GenericCredential";
inline constexpr const char* kTargetAttribute = "target";  // "shared.ir.zelvi.desktop.signin"
inline constexpr const char* kUserAttribute = "user";      // "shared"
inline constexpr const char* kSecretContentType = "application/octet-stream";

const SecretSchema* vault_schema() noexcept;

}  // namespace zv::signin
