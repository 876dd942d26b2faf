#pragma once
// The program's two one-shot sign-in actions, chosen by whole-argument switches; each prints one line and
// ends the process without opening a window.
#include <optional>
#include <string>
#include <vector>

namespace zv::shell {

enum class SigninSwitch { State, Signout };

// `--zelvi-signin-state` wins when both switches are present; anything that merely begins with a
// switch, or differs from it in case, is none.
std::optional<SigninSwitch> find_signin_switch(const std::vector<std::string>& arguments);

// Runs the action, prints its line and returns the exit code: 0, or 2 when the sign-out failed.
int run_signin_switch(SigninSwitch action);

}  // namespace zv::shell
