#include "src/main/signin_switches.h"

#include <algorithm>
#include <cstdio>

#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/vault.h"

namespace zv::shell {
namespace {

constexpr std::string_view kStateSwitch = "--zelvi-signin-state";
constexpr std::string_view kSignoutSwitch = "--zelvi-signout";

void print_line(std::FILE* stream, const std::string& line) {
  std::fputs(line.c_str(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

int print_state() {
  auto context = signin::make_signin_context();
  const auto record = signin::vault_load(context.vault);
  const bool signed_in = record.has_value() && record->has_value();
  print_line(stdout, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
  return 0;
}

int sign_out() {
  auto context = signin::make_signin_context();
  const auto removed = signin::sign_out_everywhere(context);
  if (!removed) {
    print_line(stderr, "shared sign-in: sign-out failed (" + std::string(code_text(removed.error())) + ")");
    return 2;
  }
  print_line(stdout,
             std::string("shared sign-in: signed out (") + (*removed ? "record removed" : "no record") + ")");
  return 0;
}

}  // namespace

std::optional<SigninSwitch> find_signin_switch(const std::vector<std::string>& arguments) {
  const auto present = [&](std::string_view name) {
    return std::ranges::find(arguments, name) != arguments.end();
  };
  if (present(kStateSwitch)) return SigninSwitch::State;
  if (present(kSignoutSwitch)) return SigninSwitch::Signout;
  return std::nullopt;
}

int run_signin_switch(SigninSwitch action) {
  return action == SigninSwitch::State ? print_state() : sign_out();
}

}  // namespace zv::shell
