#pragma once
// The page's five sign-in commands. The gated ones check the own-page gate first, before the shared
// sign-in switch and before any work, and refuse with "no". A job's code text rejects the call; a
// boolean resolves it.
#include "framework/invoke.h"

namespace zv::shell {

// {"signed_in":bool}: whether a valid shared record is stored. Runs on the main thread; a vault that
// cannot be read counts as signed out.
fw::InvokeResult zelvi_signin_state(fw::InvokeRequest& call);

// The task commands own their call and answer it from the job's continuation, so no worker waits for
// a job.
void zelvi_signin_mint(fw::InvokeRequest call);    // `access`: the page's access token
void zelvi_signin_share(fw::InvokeRequest call);   // `ticket`: a one-time ticket
void zelvi_signin_forget(fw::InvokeRequest call);  // no gate; the watchers see the sign-out later
// Signs out everywhere, then clears the calling web view's browsing data at once and sends it to the
// panel address; the watchers of this application are told that this sign-out is handled.
void zelvi_signin_forget_here(fw::InvokeRequest call);

}  // namespace zv::shell
