#pragma once
// The context of one sign-in operation: built fresh for it, owned by it alone, dropped when it ends.
#include <chrono>
#include <filesystem>

#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/vault.h"

namespace zv::signin {

inline constexpr std::chrono::milliseconds kLockTimeout = std::chrono::seconds(3);

struct SigninContext {
  VaultIds vault;
  std::filesystem::path dir;
  std::chrono::milliseconds lock_timeout = kLockTimeout;
  HttpClient client;
};

// For the program's switches, the start-up resumption and the state command: resolves the directory,
// then the vault names, then builds a new client.
SigninContext make_signin_context();

// For a job, which receives the directory from the command that started it.
SigninContext make_signin_context(std::filesystem::path dir);

}  // namespace zv::signin
