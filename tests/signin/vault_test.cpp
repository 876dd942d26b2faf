// The vault against a real Secret Service: a private gnome-keyring-daemon started by with-keyring.sh.
#include "shared-signin/src/vault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signout_marker.h"
#include "tests/signin/keyring_items.h"
#include "tests/signin/temp_dir.h"

namespace zv::signin {
namespace {

using namespace testing;

const std::string kToken = "refresh+token/with=chars~_-.0123";

std::string record_text(const std::string& user_id, const std::string& token, const std::string& v = "1") {
  return R"({"v":)" + v + R"(,"user_id":")" + user_id + R"(","refresh_token":")" + token +
         R"(","updated_at":1700000000000})";
}

TEST(Vault, NamesOfTheEntry) {
  const auto ids = vault_ids();
  EXPECT_EQ(ids.service, "ir.zelvi.desktop.signin");
  EXPECT_EQ(ids.account, "shared");
  const auto entry = open_vault_entry(ids);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->target, "shared.ir.zelvi.desktop.signin");
  EXPECT_EQ(entry->user, "shared");
  EXPECT_FALSE(open_vault_entry(VaultIds{std::string(40000, 's'), "shared"}));
}

TEST(Vault, EmptyVaultHasNoRecordAndDeletes) {
  const auto loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded->has_value());
  EXPECT_TRUE(vault_delete(vault_ids()));
}

TEST(Vault, StoreLoadReplaceDelete) {
  const auto first = SharedRecord::create("user-1", kToken);
  ASSERT_TRUE(first);
  const std::string text = first->to_json();
  ASSERT_TRUE(vault_store(vault_ids(), text));

  // Stored exactly as UTF-16LE without a terminating NUL: 2 bytes per character.
  EXPECT_EQ(stored_secret(), utf16le(text));
  EXPECT_EQ(stored_secret()->size(), 2 * text.size());
  auto loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ(**loaded, *first);

  const auto second = SharedRecord::create("user-2", kToken + "x");
  ASSERT_TRUE(vault_store(vault_ids(), second->to_json()));
  EXPECT_EQ(stored_item_count(), 1);
  loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ((*loaded)->user_id(), "user-2");

  ASSERT_TRUE(vault_delete(vault_ids()));
  EXPECT_EQ(stored_item_count(), 0);
  loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
  EXPECT_TRUE(vault_delete(vault_ids()));  // deleting twice is fine
}

TEST(Vault, StoreReplacesAnEntryOfTheSameTargetUnderAnotherUserName) {
  ASSERT_TRUE(plant_secret(utf16le(record_text("other", kToken)), "someone-else"));
  ASSERT_TRUE(vault_store(vault_ids(), record_text("mine", kToken)));
  EXPECT_EQ(stored_item_count(), 1);
  const auto loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ((*loaded)->user_id(), "mine");
}

TEST(Vault, SecretsThatAreNotRecordsReadAsNoRecordAndStay) {
  const std::string cases[] = {
      utf16le(record_text("u", "short-token")),
      utf16le(record_text("u", kToken, "2")),
      utf16le(record_text("u", kToken)) + std::string(2, '\0'),  // a terminating NUL is text after the value
      utf16le("not json"),
      "",
  };
  for (const auto& secret : cases) {
    ASSERT_TRUE(plant_secret(secret));
    const auto loaded = vault_load(vault_ids());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(loaded->has_value());
    EXPECT_EQ(stored_secret(), secret);  // left as it is
  }
}

TEST(Vault, SecretsThatAreNotUtf16AreErrors) {
  const std::string cases[] = {
      utf16le(record_text("u", kToken)).substr(1),       // odd number of bytes
      utf16le("{\"v\":1") + std::string("\x00\xD8", 2),  // lone high surrogate at the end
      std::string("\x00\xDC", 2) + utf16le("{}"),        // lone low surrogate
      std::string("\x3D\xD8\x41\x00", 4),                // high surrogate followed by 'A'
  };
  for (const auto& secret : cases) {
    ASSERT_TRUE(plant_secret(secret));
    const auto loaded = vault_load(vault_ids());
    EXPECT_FALSE(loaded);
  }
  // A proper pair is fine UTF-16 (the text is then not a record, for its non-ASCII character).
  ASSERT_TRUE(plant_secret(std::string("\x3D\xD8\x00\xDE", 4)));
  const auto loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
}

TEST(Vault, SizeLimitOf1280CodeUnits) {
  // 53 fixed characters + 13 digits + user id + token = 1,280.
  const std::string at_limit = record_text("u", std::string(1280 - 53 - 13 - 1, 't'));
  ASSERT_EQ(at_limit.size(), 1280u);
  ASSERT_TRUE(vault_store(vault_ids(), at_limit));
  EXPECT_EQ(stored_secret()->size(), 2560u);
  auto loaded = vault_load(vault_ids());
  ASSERT_TRUE(loaded && loaded->has_value());

  const std::string over = record_text("u", std::string(1280 - 53 - 13, 't'));
  ASSERT_EQ(over.size(), 1281u);
  EXPECT_FALSE(vault_store(vault_ids(), over));
  EXPECT_EQ(stored_secret(), utf16le(at_limit));  // nothing written

  // Code units, not bytes: 1,280 characters of U+00E9 are 2,560 UTF-8 bytes but fit.
  std::string accented;
  for (int i = 0; i < 1280; ++i) accented += "\xC3\xA9";
  EXPECT_TRUE(vault_store(vault_ids(), accented));
  EXPECT_FALSE(vault_store(vault_ids(), accented + "x"));
  // Not UTF-8: nothing is written for a stray byte, an overlong form, a surrogate or a cut-off sequence.
  const auto kept = stored_secret();
  for (const char* bad : {"\xff", "a\xC0\x80", "\xED\xA0\x80", "ok\xE2\x82"}) {
    EXPECT_FALSE(vault_store(vault_ids(), bad)) << bad;
    EXPECT_TRUE(stored_secret() == kept) << bad;
  }
}

TEST(Vault, LockedDefaultCollectionIsAnErrorForEveryOperation) {
  ASSERT_TRUE(vault_store(vault_ids(), record_text("u", kToken)));
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr);
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  ASSERT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
  g_list_free(objects);

  EXPECT_FALSE(vault_load(vault_ids()));
  EXPECT_FALSE(vault_store(vault_ids(), record_text("u", kToken)));
  EXPECT_FALSE(vault_delete(vault_ids()));
  g_object_unref(collection);
  g_object_unref(service);
}

// A Secret Service without a default collection: its alias removed (the collection and the entry in it
// stay), or the only persistent collection deleted. Reading and deleting work without it, only storing
// needs one, so a sign-out everywhere succeeds and stamps the marker.
TEST(Vault, WithoutADefaultCollectionOnlyStoringFails) {
  struct Case {
    const char* name;
    bool delete_collection;  // else only the alias goes
  };
  for (const Case& c : {Case{"alias removed", false}, Case{"collection deleted", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vault_store(vault_ids(), record_text("u", kToken)));
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr);
    if (c.delete_collection) {
      ASSERT_TRUE(secret_collection_delete_sync(collection, nullptr, &error));
    } else {
      ASSERT_TRUE(
          secret_service_set_alias_sync(service, SECRET_COLLECTION_DEFAULT, nullptr, nullptr, &error));
    }
    SecretCollection* none = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                              SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_EQ(none, nullptr);  // there is no default collection now
    ASSERT_EQ(error, nullptr);

    const auto loaded = vault_load(vault_ids());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->has_value(), !c.delete_collection);  // the entry is found where it is
    EXPECT_FALSE(vault_store(vault_ids(), record_text("u", kToken)));

    TempDir dir;
    auto context = make_signin_context(dir.path());
    const auto signed_out = sign_out_everywhere(context);
    ASSERT_TRUE(signed_out);
    EXPECT_EQ(*signed_out, !c.delete_collection);
    EXPECT_GT(read_signed_out_at(dir.path()), 0);
    EXPECT_EQ(stored_item_count(), 0);
    EXPECT_TRUE(vault_delete(vault_ids()));  // deleting nothing succeeds
    const auto after = vault_load(vault_ids());
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());

    // The alias comes back for the next case.
    if (!c.delete_collection) {
      ASSERT_TRUE(
          secret_service_set_alias_sync(service, SECRET_COLLECTION_DEFAULT, collection, nullptr, &error));
    }
    g_object_unref(collection);
    g_object_unref(service);
  }
}

}  // namespace
}  // namespace zv::signin
