#include "src/signin/signin_job_runner.h"

#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/signin_failure.h"
#include "shared-signin/src/signin_switch.h"
#include "src/main/fatal.h"

namespace zv::shell {

signin::JobResult run_signin_job(SigninJob job, fw::runtime::Runtime& runtime) {
  auto dir = signin::signin_dir();
  auto result = runtime
                    .spawn_blocking([job = std::move(job), dir = std::move(dir)]() mutable { return job(std::move(dir)); })
                    .wait();
  if (result) return std::move(*result);
  if (result.error() == fw::runtime::JobError::Failed) fatal("a sign-in job ended abnormally");
  return std::unexpected(std::string(signin::kCodeWorker));
}

signin::JobResult run_vault_job() {
  if (!signin::shared_signin_enabled()) return false;
  return run_signin_job(signin::forget_shared_record_job);
}

}  // namespace zv::shell
