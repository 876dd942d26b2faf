#pragma once
// Running the shared sign-in's blocking jobs from a command task: the job goes to the run time's pool
// for blocking work and its result comes back through a continuation on a worker, so neither the event
// loop nor a worker ever waits on the device lock, the network or the vault.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/runtime/runtime.h"
#include "shared-signin/src/signin_jobs.h"

namespace zv::shell {

using SigninJob = std::function<signin::JobResult(std::filesystem::path dir)>;
// Receives the job's result, once, on a worker of the run time (on the finishing thread when the run
// time has stopped).
using JobAnswer = std::function<void(signin::JobResult)>;

// Resolves the sign-in directory on the calling thread, hands the job to the blocking pool and returns
// at once; `answer` gets the job's result, or "worker" when the job ended without one (dropped before it
// ran). A job that ended abnormally ends the process.
void run_signin_job(SigninJob job, JobAnswer answer,
                    fw::runtime::Runtime& runtime = fw::runtime::Runtime::global());

// The forget job behind the two forget commands: false at once, with nothing resolved or logged, while
// the shared sign-in is switched off.
void run_vault_job(JobAnswer answer, fw::runtime::Runtime& runtime = fw::runtime::Runtime::global());

}  // namespace zv::shell
