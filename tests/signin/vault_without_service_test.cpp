// The vault when no Secret Service can be reached: the session bus address points nowhere.
#include <gtest/gtest.h>

#include <chrono>

#include "shared-signin/src/vault.h"

namespace zv::signin {
namespace {

TEST(VaultWithoutService, EveryOperationIsAVaultErrorQuickly) {
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  const auto start = std::chrono::steady_clock::now();
  const auto loaded = vault_load(vault_ids());
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());
  EXPECT_FALSE(vault_store(vault_ids(), R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})"));
  EXPECT_FALSE(vault_delete(vault_ids()));
  // Bounded by the vault's own time limit, not by D-Bus's 25 s default.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(16));
}

}  // namespace
}  // namespace zv::signin
