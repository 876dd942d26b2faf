#include "shared-signin/src/vault.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/utf16le.h"
#include "shared-signin/src/vault_schema.h"

namespace zv::signin {
namespace {

using namespace std::chrono_literals;

// Every operation ends within this time, even when the Secret Service never answers.
constexpr auto kTimeLimit = 5s;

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

// Cancels the operation's calls once the time limit has passed.
class Watchdog {
 public:
  Watchdog() : cancellable_(g_cancellable_new()), thread_([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard guard(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  GCancellable* cancellable() const noexcept { return cancellable_.get(); }

 private:
  void run() {
    std::unique_lock guard(mutex_);
    if (!wake_.wait_for(guard, kTimeLimit, [this] { return done_; })) {
      g_cancellable_cancel(cancellable_.get());
    }
  }
  Owned<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

std::string describe(GError* error, std::string_view what) {
  std::string text = "Secret Service: ";
  text += what;
  if (error != nullptr) {
    text += ": ";
    text += g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ? "no answer in time" : error->message;
    g_error_free(error);
  }
  return text;
}

struct DefaultCollection {
  Owned<SecretService> service;
  Owned<SecretCollection> collection;
};

// The user's default collection, unlocked. A locked one is an error: nothing here prompts.
std::expected<DefaultCollection, std::string> open_default_collection(GCancellable* cancellable) {
  GError* error = nullptr;
  Owned<SecretService> service(
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable, &error));
  if (!service) return std::unexpected(describe(error, "not reachable"));
  Owned<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error));
  if (!collection) return std::unexpected(describe(error, "no default collection"));
  if (secret_collection_get_locked(collection.get())) {
    return std::unexpected(describe(nullptr, "the default collection is locked"));
  }
  return DefaultCollection{std::move(service), std::move(collection)};
}

std::expected<ItemList, std::string> find_items(const DefaultCollection& vault, const VaultEntry& entry,
                                                SecretSearchFlags flags, GCancellable* cancellable) {
  const Attributes attributes(entry, false);
  GError* error = nullptr;
  ItemList found;
  found.items = secret_collection_search_sync(vault.collection.get(), vault_schema(), attributes.table, flags,
                                              cancellable, &error);
  if (error != nullptr) return std::unexpected(describe(error, "search failed"));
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
  if (!entry) return std::unexpected(entry.error());
  const Watchdog watchdog;
  const auto vault = open_default_collection(watchdog.cancellable());
  if (!vault) return std::unexpected(vault.error());
  const auto found = find_items(*vault, *entry, SECRET_SEARCH_LOAD_SECRETS, watchdog.cancellable());
  if (!found) return std::unexpected(found.error());
  if (found->items == nullptr) return std::optional<SharedRecord>();  // not found: no record

  const OwnedValue value(secret_item_get_secret(static_cast<SecretItem*>(found->items->data)));
  if (!value) return std::unexpected(describe(nullptr, "the secret could not be read"));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  auto text = utf16le_to_utf8(std::string_view(bytes, length));
  if (!text) return std::unexpected(text.error());
  auto record = SharedRecord::from_json(*text);
  secure_wipe(*text);
  return record;
}

std::expected<void, std::string> vault_store(const VaultIds& ids, std::string_view text) {
  const auto entry = open_vault_entry(ids);
  if (!entry) return std::unexpected(entry.error());
  auto blob = utf8_to_utf16le(text);
  if (!blob) return std::unexpected(blob.error());
  if (blob->size() / 2 > kVaultSecretMaxUnits) {
    secure_wipe(*blob);
    return std::unexpected("the secret is longer than 1280 UTF-16 code units");
  }
  // The value keeps its own copy in memory that is zeroed when freed.
  const OwnedValue value(secret_value_new(blob->data(), static_cast<gssize>(blob->size()), kSecretContentType));
  secure_wipe(*blob);

  const Watchdog watchdog;
  const auto vault = open_default_collection(watchdog.cancellable());
  if (!vault) return std::unexpected(vault.error());
  const Attributes attributes(*entry, true);
  GError* error = nullptr;
  const Owned<SecretItem> stored(secret_item_create_sync(vault->collection.get(), vault_schema(), attributes.table,
                                                         kItemLabel, value.get(), SECRET_ITEM_CREATE_REPLACE,
                                                         watchdog.cancellable(), &error));
  if (!stored) return std::unexpected(describe(error, "the secret was not stored"));

  // The entry is named by its target alone: an item of the same target under another user name (left by
  // another program) would be a second entry, so it goes.
  const auto found = find_items(*vault, *entry, SECRET_SEARCH_ALL, watchdog.cancellable());
  if (!found) return {};
  const char* stored_path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(stored.get()));
  for (GList* it = found->items; it != nullptr; it = it->next) {
    auto* item = static_cast<SecretItem*>(it->data);
    if (g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)), stored_path) == 0) continue;
    secret_item_delete_sync(item, watchdog.cancellable(), nullptr);
  }
  return {};
}

std::expected<void, std::string> vault_delete(const VaultIds& ids) {
  const auto entry = open_vault_entry(ids);
  if (!entry) return std::unexpected(entry.error());
  const Watchdog watchdog;
  const auto vault = open_default_collection(watchdog.cancellable());
  if (!vault) return std::unexpected(vault.error());
  const auto found = find_items(*vault, *entry, SECRET_SEARCH_ALL, watchdog.cancellable());
  if (!found) return std::unexpected(found.error());
  for (GList* it = found->items; it != nullptr; it = it->next) {
    GError* error = nullptr;
    if (!secret_item_delete_sync(static_cast<SecretItem*>(it->data), watchdog.cancellable(), &error)) {
      return std::unexpected(describe(error, "the entry was not deleted"));
    }
  }
  return {};
}

}  // namespace zv::signin
