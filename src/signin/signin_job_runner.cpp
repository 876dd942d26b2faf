#include "src/signin/signin_job_runner.h"

#include <memory>
#include <utility>

#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/signin_failure.h"
#include "shared-signin/src/signin_switch.h"
#include "src/main/fatal.h"

namespace zv::shell {

void run_signin_job(SigninJob job, JobAnswer answer, fw::runtime::Runtime& runtime) {
  auto dir = signin::signin_dir();
  auto pending = runtime.spawn_blocking(
      [job = std::move(job), dir = std::move(dir)]() mutable { return job(std::move(dir)); });
  pending.then([answer = std::move(answer)](fw::runtime::JobResult<signin::JobResult> result) {
    if (result) return answer(std::move(*result));
    if (result.error() == fw::runtime::JobError::Failed) fatal("a sign-in job ended abnormally");
    answer(std::unexpected(signin::SigninFailure::Worker));
  });
}

void run_vault_job(JobAnswer answer, fw::runtime::Runtime& runtime) {
  if (!signin::shared_signin_enabled()) return answer(false);
  run_signin_job(signin::forget_shared_record_job, std::move(answer), runtime);
}

}  // namespace zv::shell
