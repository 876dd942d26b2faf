#include "shared-signin/src/signin_context.h"

#include <utility>

#include "shared-signin/src/signin_dir.h"

namespace zv::signin {

SigninContext make_signin_context() {
  auto dir = signin_dir();
  auto vault = vault_ids();
  return SigninContext{std::move(vault), std::move(dir), kLockTimeout, http_client()};
}

SigninContext make_signin_context(std::filesystem::path dir) {
  return SigninContext{vault_ids(), std::move(dir), kLockTimeout, http_client()};
}

}  // namespace zv::signin
