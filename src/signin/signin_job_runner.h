#pragma once
// Running the shared sign-in's blocking jobs from a command task: the job goes to the run time's pool for
// blocking work and the task waits for it, so neither the event loop nor a worker ever blocks on the
// device lock, the network or the vault.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/runtime/runtime.h"
#include "shared-signin/src/signin_jobs.h"

namespace zv::shell {

using SigninJob = std::function<signin::JobResult(std::filesystem::path dir)>;

// Resolves the sign-in directory here, hands the job to the blocking pool and waits for its result;
// "worker" when the job ended without one (dropped before it ran).
signin::JobResult run_signin_job(SigninJob job,
                                 fw::runtime::Runtime& runtime = fw::runtime::Runtime::global());

// The forget job behind the two forget commands: false at once, with nothing resolved or logged, while
// the shared sign-in is switched off.
signin::JobResult run_vault_job();

}  // namespace zv::shell
