// The vault, and the jobs that use it, when no Secret Service can be reached: the session bus address
// points nowhere. Never a plain file instead.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "shared-signin/src/signin_jobs.h"
#include "shared-signin/src/signout_marker.h"
#include "shared-signin/src/vault.h"
#include "tests/signin/api_endpoint_for_tests.h"
#include "tests/signin/temp_dir.h"
#include "tests/support/https_server.h"

namespace zv::signin {
namespace {

using zv::test::Reply;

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

TEST(VaultWithoutService, JobsAnswerNoVaultAndWriteNothing) {
  testing::TempDir dir;
  zv::test::HttpsServer server;
  testing::point_api_at(server.url(), server.ca_pem_path());
  server.on("POST", "/api/sso/ticket", Reply::json(200, R"({"ticket":"ticket-0123456789abcdef"})"));
  server.on("POST", "/api/sso/client-session",
            Reply::json(200, R"({"user":{"id":"u1"},"token":"t","refreshToken":"refresh-0123456789"})"));

  auto result = mint_shared_record_job(dir.path(), "access");
  ASSERT_FALSE(result);
  EXPECT_EQ(code_text(result.error()), "no-vault");
  result = adopt_shared_record_job(dir.path(), "ticket-0123456789abcdef");
  ASSERT_FALSE(result);
  EXPECT_EQ(code_text(result.error()), "no-vault");

  const auto requests_before = server.request_count();
  result = forget_shared_record_job(dir.path());
  ASSERT_FALSE(result);
  EXPECT_EQ(code_text(result.error()), "no-vault");
  EXPECT_EQ(server.request_count(), requests_before);  // no logout without a record read
  EXPECT_FALSE(std::filesystem::exists(dir / "signed-out-at"));
  EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
  // Nothing of the record landed in a file either.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    ADD_FAILURE() << "unexpected file " << entry.path();
  }
}

}  // namespace
}  // namespace zv::signin
