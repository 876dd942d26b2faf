#pragma once
// Direct access to the test keyring's items of the vault schema, to plant secrets that this library would
// never write and to look at what it did write.
#include <libsecret/secret.h>

#include <cstdio>
#include <optional>
#include <string>

#include "shared-signin/src/vault_schema.h"

namespace zv::signin::testing {

inline const char* kTarget = "shared.ir.zelvi.desktop.signin";

// Stores raw bytes as the entry's secret, as another program might.
inline bool plant_secret(const std::string& bytes, const char* user = "shared") {
  SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), kSecretContentType);
  GError* error = nullptr;
  const gboolean ok =
      secret_password_store_binary_sync(vault_schema(), SECRET_COLLECTION_DEFAULT, "planted", value, nullptr,
                                        &error, kTargetAttribute, kTarget, kUserAttribute, user, nullptr);
  secret_value_unref(value);
  if (error != nullptr) g_error_free(error);
  return ok;
}

// The raw secret of the entry, or nothing.
inline std::optional<std::string> stored_secret() {
  GError* error = nullptr;
  SecretValue* value =
      secret_password_lookup_binary_sync(vault_schema(), nullptr, &error, kTargetAttribute, kTarget, nullptr);
  if (error != nullptr) g_error_free(error);
  if (value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string copy(bytes, length);
  secret_value_unref(value);
  return copy;
}

// How many items of the schema carry the entry's target. Counted by the keyring's own command-line tool
// in a process of its own: libsecret's search leaks the item proxies it makes, which the sanitizer build
// would otherwise charge to this test.
inline int stored_item_count() {
  const std::string command = std::string("secret-tool search --all xdg:schema ") + kVaultSchemaName + " " +
                              kTargetAttribute + " " + kTarget + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  int count = 0;
  char line[4096];
  // Each item begins with a line "[<object path>]".
  while (std::fgets(line, sizeof line, out) != nullptr) count += line[0] == '[';
  return pclose(out) == -1 ? -1 : count;
}

// UTF-16LE bytes of an ASCII text.
inline std::string utf16le(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

}  // namespace zv::signin::testing
