#include "shared-signin/src/signin_context.h"

#include <utility>

#include "shared-signin/src/signin_dir.h"

namespace zv::signin {

SigninContext make_signin_context() { return make_signin_context(signin_dir()); }

SigninContext make_signin_context(std::filesystem::path dir) {
  return SigninContext{vault_ids(), std::move(dir), kLockTimeout, http_client()};
}

}  // namespace zv::signin
