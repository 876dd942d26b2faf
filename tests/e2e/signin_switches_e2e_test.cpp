// The two sign-in switches, run as the real program: against a real gnome-keyring-daemon of the test's
// own (this executable runs under tests/signin/with-keyring.sh) and the mock sign-in API on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/vault.h"
#include "tests/support/bound_child.h"
#include "tests/support/https_server.h"

namespace zv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both values are distinctive enough that TearDown can search the program's output for them. The
// token's slash, plus, equals, underscore and tilde must also reach the logout body unescaped,
// because the sign-out test compares that body exactly.
constexpr const char* kUserId = "user_4711-secret";
constexpr const char* kRefreshToken = "rt.Sw1tchT0kenNeverLogged/+=_~-abc";

// Each test gets a new fixture object, so the server's request list and outputs_ start empty,
// while the keyring and the environment outlive the test. SetUp therefore clears the vault and
// sets the variables that the program started by run() inherits. A test stores a record or not,
// calls run(), then checks the output, the vault and the requests the server received.
class SigninSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zv-switch-XXXXXX";
    // Only the parent directory is created here; dir_ names a child that does not exist yet. The
    // parent also holds the output files, which keeps them out of the sign-in directory.
    dir_ = fs::path(::mkdtemp(pattern)) / "signin";
    ::setenv("ZELVI_SIGNIN_DIR", dir_.c_str(), 1);
    ::setenv("ZV_E2E_CA_FILE", server_.ca_pem_path().c_str(), 1);
    ::unsetenv("ZELVI_SHARED_SIGNIN");
    ::unsetenv("DISPLAY");
    server_.on("POST", "/api/auth/logout", test::Reply::json(200, "{}"));
    // A record left by an earlier test would turn the expected "signed out" into "signed in".
    ASSERT_TRUE(signin::vault_delete(signin::vault_ids()));
  }
  // GoogleTest also calls this after a failed assertion in the test body, so the output of every
  // finished run is searched for the token and the user id.
  void TearDown() override {
    for (const auto& output : outputs_) {
      EXPECT_EQ(output.find(kRefreshToken), std::string::npos) << output;
      EXPECT_EQ(output.find(kUserId), std::string::npos) << output;
    }
    fs::remove_all(dir_.parent_path());
  }

  // A failed ASSERT here leaves only this helper; the calling test carries on.
  void store_record() {
    const auto record = signin::SharedRecord::create(kUserId, kRefreshToken);
    ASSERT_TRUE(record);
    ASSERT_TRUE(signin::vault_store(signin::vault_ids(), record->to_json()));
  }
  // The outer result tells whether the load worked, the inner one whether a record was there. A
  // failed load therefore also gives false.
  bool record_stored() {
    const auto record = signin::vault_load(signin::vault_ids());
    return record && record->has_value();
  }
  struct Output {
    std::string standard_output, standard_error;
    int exit_status = -1;  // -1 when the program did not exit normally
  };
  // Runs the program with an empty standard input until it ends (it ends with this process at the
  // latest); what it wrote goes through files beside the sign-in directory.
  Output run(std::vector<std::string> arguments) {
    // The program's path must come first, as its argv[0].
    arguments.insert(arguments.begin(), ZV_E2E_SHELL);
    const fs::path out = dir_.parent_path() / "out", err = dir_.parent_path() / "err";
    // O_TRUNC matters because a test may call run() several times with the same two files; a
    // shorter output would otherwise keep the tail of the one before.
    const auto code =
        test::run_bound(arguments, test::FileActions()
                                       .open(STDIN_FILENO, "/dev/null", O_RDONLY)
                                       .open(STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                       .open(STDERR_FILENO, err, O_WRONLY | O_CREAT | O_TRUNC, 0600));
    // The ASSERT macros need a function returning void, so a failed launch is recorded here and
    // then shows up as exit status -1.
    EXPECT_TRUE(code) << code.error();
    const auto read = [](const fs::path& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Output output{read(out), read(err), code.value_or(-1)};
    // Kept for the search in TearDown, so a test need not check for secrets itself.
    outputs_.push_back(output.standard_output + output.standard_error);
    return output;
  }
  // The count runs over the whole test and is not reset between runs.
  std::size_t logouts() const {
    std::size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path == "/api/auth/logout";
    return n;
  }

  test::HttpsServer server_{443};
  // The sign-in directory; its parent is the temporary directory that TearDown removes.
  fs::path dir_;
  std::vector<std::string> outputs_;
};

// The exit status is 0 in both states, so only the text tells them apart.
TEST_F(SigninSwitches, StateTellsWhetherASharedRecordIsStored) {
  auto out = run({"--zelvi-signin-state"});
  EXPECT_EQ(out.standard_output, "shared sign-in: signed out\n");
  EXPECT_EQ(out.standard_error, "");
  EXPECT_EQ(out.exit_status, 0);

  store_record();
  out = run({"--zelvi-signin-state"});
  EXPECT_EQ(out.standard_output, "shared sign-in: signed in\n");
  EXPECT_EQ(out.exit_status, 0);
}

TEST_F(SigninSwitches, SignoutRemovesTheRecordTellsTheApiAndStampsTheMarker) {
  store_record();
  auto out = run({"--zelvi-signout"});
  EXPECT_EQ(out.standard_output, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(out.exit_status, 0);
  EXPECT_FALSE(record_stored());
  ASSERT_EQ(logouts(), 1u);
  // The logout must be the last request received. The comparison is textual, so it also fixes the
  // order of the keys and the absence of spaces.
  EXPECT_EQ(server_.requests().back().body,
            std::string("{\"everywhere\":true,\"refreshToken\":\"") + kRefreshToken + "\"}");
  EXPECT_TRUE(fs::exists(dir_ / "signed-out-at"));

  out = run({"--zelvi-signout"});
  EXPECT_EQ(out.standard_output, "shared sign-in: signed out (no record)\n");
  EXPECT_EQ(out.exit_status, 0);
  // Still 1 from the first sign-out: without a record there is no token to send, and the API is
  // not asked again.
  EXPECT_EQ(logouts(), 1u);
}

TEST_F(SigninSwitches, StateWinsOverSignoutAndSwitchesAreWholeArguments) {
  store_record();
  // Both orders are tried, so the result cannot depend on which switch comes first.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--zelvi-signout", "--zelvi-signin-state"},
                                             {"--zelvi-signin-state", "--zelvi-signout"}}) {
    const auto out = run(arguments);
    EXPECT_EQ(out.standard_output, "shared sign-in: signed in\n");
    EXPECT_EQ(out.exit_status, 0);
  }
  EXPECT_TRUE(record_stored());
  EXPECT_EQ(logouts(), 0u);

  // Not switches: the program goes on to its normal run, which cannot open a window without a display.
  for (const char* almost : {"--zelvi-signoutx", "--ZELVI-SIGNOUT", "--zelvi-signin-state=1"}) {
    const auto out = run({almost});
    EXPECT_EQ(out.standard_output, "") << almost;
    // SetUp removed DISPLAY, so this start ends with an error; with a window open, run() would
    // keep waiting for the program's end.
    EXPECT_NE(out.standard_error.find("error while running zelvi desktop shell: "), std::string::npos)
        << almost << ": " << out.standard_error;
    EXPECT_NE(out.exit_status, 0);
  }
  EXPECT_TRUE(record_stored());

  // A switch later in the list still counts, and the shared sign-in switch does not matter.
  ::setenv("ZELVI_SHARED_SIGNIN", "0", 1);
  // The switch stands third, after an address and a plain word.
  const auto out = run({"https://app.zelvi.localhost/", "x", "--zelvi-signout"});
  EXPECT_EQ(out.standard_output, "shared sign-in: signed out (record removed)\n");
  EXPECT_FALSE(record_stored());
}

TEST_F(SigninSwitches, SignoutFailsBusyWhileAnotherHolderHasTheLock) {
  store_record();
  // This process keeps the lock until held goes out of scope at the end of the test, so the
  // program cannot get it at any time during its run.
  auto held = signin::acquire_device_lock(dir_, 1s);
  ASSERT_TRUE(held);
  const auto out = run({"--zelvi-signout"});
  EXPECT_EQ(out.standard_output, "");
  EXPECT_EQ(out.standard_error, "shared sign-in: sign-out failed (busy)\n");
  EXPECT_EQ(out.exit_status, 2);
  // Busy means nothing was done: the record stays and the API hears nothing, so the sign-out can
  // simply be tried again.
  EXPECT_TRUE(record_stored());
  EXPECT_EQ(logouts(), 0u);
}

TEST_F(SigninSwitches, WithoutASecretServiceStateIsSignedOutAndSignoutFails) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  auto out = run({"--zelvi-signin-state"});
  // The state switch gives the same answer for an unreachable vault as for an empty one; only
  // sign-out reports the difference, with status 2.
  EXPECT_EQ(out.standard_output, "shared sign-in: signed out\n");
  EXPECT_EQ(out.exit_status, 0);
  out = run({"--zelvi-signout"});
  EXPECT_EQ(out.standard_error, "shared sign-in: sign-out failed (no-vault)\n");
  EXPECT_EQ(out.exit_status, 2);
}

}  // namespace
}  // namespace zv::e2e
