#include "shared-signin/src/vault.h"

#include <memory>
#include <utility>

#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/signin_try.h"
#include "shared-signin/src/utf16le.h"
#include "shared-signin/src/vault_schema.h"

namespace zv::signin {
namespace {

constexpr gint kTimeLimitMs = 5000;

// Shown by tools that list the keyring; no reader depends on it.
constexpr const char* kItemLabel = "Zelvi shared sign-in (zv-signin vault 1.0)";

// Windows limits of a generic credential's names.
constexpr std::size_t kTargetNameMax = 32767;
constexpr std::size_t kUserNameMax = 513;

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using OwnedValue = std::unique_ptr<SecretValue, SecretValueUnref>;

struct ItemList {
  GList* items = nullptr;
  ItemList() = default;
  ItemList(ItemList&& other) noexcept : items(std::exchange(other.items, nullptr)) {}
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

struct Attributes {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  Attributes(const VaultEntry& entry, bool with_user) {
    g_hash_table_insert(table, const_cast<char*>(kTargetAttribute), const_cast<char*>(entry.target.c_str()));
    if (with_user) {
      g_hash_table_insert(table, const_cast<char*>(kUserAttribute), const_cast<char*>(entry.user.c_str()));
    }
  }
  ~Attributes() { g_hash_table_unref(table); }
};

std::string describe(GError* error, std::string_view what) {
  std::string text = "Secret Service: ";
  text += what;
  if (error != nullptr) {
    text += ": ";
    text += error->message;
    g_error_free(error);
  }
  return text;
}

// Every call on a proxy of ours gives up after this time, even when the Secret Service never answers.
void limit_calls(gpointer proxy) noexcept {
  g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(proxy), kTimeLimitMs);
}

// The process's one connection to the Secret Service, with its one encrypted session: libsecret keeps the
// service it gives out and its session for the life of the process (or until the service leaves the bus),
// so the keyring holds one session for us however many calls we make, and no call starts a thread.
std::expected<Owned<SecretService>, std::string> shared_service() {
  GError* error = nullptr;
  Owned<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
  if (!service) return std::unexpected(describe(error, "not reachable"));
  limit_calls(service.get());
  if (!secret_service_ensure_session_sync(service.get(), nullptr, &error)) {
    return std::unexpected(describe(error, "no session"));
  }
  return service;
}

// The user's default collection, unlocked; only storing needs it. A locked one is an error: nothing here
// prompts.
std::expected<Owned<SecretCollection>, std::string> default_collection(SecretService* service) {
  GError* error = nullptr;
  Owned<SecretCollection> collection(secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                      SECRET_COLLECTION_NONE, nullptr,
                                                                      &error));
  if (!collection) return std::unexpected(describe(error, "no default collection"));
  limit_calls(collection.get());
  if (secret_collection_get_locked(collection.get())) {
    return std::unexpected(describe(nullptr, "the default collection is locked"));
  }
  return collection;
}

// The entry's items in every collection, locked ones included, so that reading and deleting need no
// default collection.
std::expected<ItemList, std::string> find_items(SecretService* service, const VaultEntry& entry,
                                                SecretSearchFlags flags) {
  const Attributes attributes(entry, false);
  GError* error = nullptr;
  ItemList found;
  found.items = secret_service_search_sync(service, vault_schema(), attributes.table, flags, nullptr, &error);
  if (error != nullptr) return std::unexpected(describe(error, "search failed"));
  for (GList* it = found.items; it != nullptr; it = it->next) limit_calls(it->data);
  return found;
}

}  // namespace

VaultIds vault_ids() { return VaultIds{"ir.zelvi.desktop.signin", "shared"}; }

std::expected<VaultEntry, std::string> open_vault_entry(const VaultIds& ids) {
  VaultEntry entry{ids.account + "." + ids.service, ids.account};
  if (entry.target.size() > kTargetNameMax) return std::unexpected("credential target name too long");
  if (entry.user.size() > kUserNameMax) return std::unexpected("credential user name too long");
  return entry;
}

std::expected<std::optional<SharedRecord>, std::string> vault_load(const VaultIds& ids) {
  const auto entry = open_vault_entry(ids);
  ZV_SIGNIN_TRY(entry);
  const auto service = shared_service();
  ZV_SIGNIN_TRY(service);
  // The first match, an unlocked one when there is one.
  const auto found = find_items(service->get(), *entry, SECRET_SEARCH_LOAD_SECRETS);
  ZV_SIGNIN_TRY(found);
  if (found->items == nullptr) return std::optional<SharedRecord>();  // not found: no record

  auto* item = static_cast<SecretItem*>(found->items->data);
  if (secret_item_get_locked(item)) return std::unexpected(describe(nullptr, "the entry is locked"));
  const OwnedValue value(secret_item_get_secret(item));
  if (!value) return std::unexpected(describe(nullptr, "the secret could not be read"));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  auto text = utf16le_to_utf8(std::string_view(bytes, length));
  ZV_SIGNIN_TRY(text);
  auto record = SharedRecord::from_json(*text);
  secure_wipe(*text);
  return record;
}

std::expected<void, std::string> vault_store(const VaultIds& ids, std::string_view text) {
  const auto entry = open_vault_entry(ids);
  ZV_SIGNIN_TRY(entry);
  auto blob = utf8_to_utf16le(text);
  ZV_SIGNIN_TRY(blob);
  if (blob->size() / 2 > kVaultSecretMaxUnits) {
    secure_wipe(*blob);
    return std::unexpected("the secret is longer than 1280 UTF-16 code units");
  }
  // The value keeps its own copy in memory that is zeroed when freed.
  const OwnedValue value(
      secret_value_new(blob->data(), static_cast<gssize>(blob->size()), kSecretContentType));
  secure_wipe(*blob);

  const auto service = shared_service();
  ZV_SIGNIN_TRY(service);
  const auto collection = default_collection(service->get());
  ZV_SIGNIN_TRY(collection);
  const Attributes attributes(*entry, true);
  GError* error = nullptr;
  const Owned<SecretItem> stored(secret_item_create_sync(collection->get(), vault_schema(), attributes.table,
                                                         kItemLabel, value.get(), SECRET_ITEM_CREATE_REPLACE,
                                                         nullptr, &error));
  if (!stored) return std::unexpected(describe(error, "the secret was not stored"));

  // The entry is named by its target alone: an item of the same target under another user name, or in
  // another collection (left by another program), would be a second entry, so it goes.
  const auto found = find_items(service->get(), *entry, SECRET_SEARCH_ALL);
  if (!found) return {};
  const char* stored_path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(stored.get()));
  for (GList* it = found->items; it != nullptr; it = it->next) {
    auto* item = static_cast<SecretItem*>(it->data);
    if (g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)), stored_path) == 0) continue;
    secret_item_delete_sync(item, nullptr, nullptr);
  }
  return {};
}

std::expected<void, std::string> vault_delete(const VaultIds& ids) {
  const auto entry = open_vault_entry(ids);
  ZV_SIGNIN_TRY(entry);
  const auto service = shared_service();
  ZV_SIGNIN_TRY(service);
  const auto found = find_items(service->get(), *entry, SECRET_SEARCH_ALL);
  ZV_SIGNIN_TRY(found);
  // Nothing found is nothing to delete: success. A locked item cannot be deleted: an error.
  for (GList* it = found->items; it != nullptr; it = it->next) {
    GError* error = nullptr;
    if (!secret_item_delete_sync(static_cast<SecretItem*>(it->data), nullptr, &error)) {
      return std::unexpected(describe(error, "the entry was not deleted"));
    }
  }
  return {};
}

}  // namespace zv::signin
