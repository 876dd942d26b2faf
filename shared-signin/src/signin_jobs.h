#pragma once
// The three blocking jobs behind the page's sign-in commands. Each runs on a thread where blocking is
// allowed (never the event loop or a worker of the asynchronous run time), builds its own context with
// the directory it is given, takes the device lock for 3 s at most, never retries, and writes one log
// line. The result is the job's boolean, or the failure.
#include <expected>
#include <filesystem>
#include <string>

#include "shared-signin/src/signin_failure.h"

namespace zv::signin {

using JobResult = std::expected<bool, SigninFailure>;

// Turns the page's access token into a shared record: a one-time ticket for the token, exchanged for a
// client session whose user id and refresh token are stored. True on success.
JobResult mint_shared_record_job(std::filesystem::path dir, std::string access);

// Turns the page's one-time ticket into a shared record. True on success.
JobResult adopt_shared_record_job(std::filesystem::path dir, std::string ticket);

// Signs out everywhere; true when a shared record existed.
JobResult forget_shared_record_job(std::filesystem::path dir);

}  // namespace zv::signin
