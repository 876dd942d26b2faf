// A separate program that the job tests start for the work of another process. A test process that
// already runs threads (its HTTPS server, GDBus) must not fork and then allocate or talk to D-Bus in the
// child: a lock another thread held at the fork stays held there forever. This program starts afresh.
//
//   signin_helper sign-out DIR API_BASE CA_FILE GATE_FD   waits until GATE_FD reads end of file, then signs
//                                                         out everywhere; exit 1 a record was removed, 0 none
//                                                         was there, 2 the sign-out failed
//   signin_helper hold-lock DIR READY_FD                  takes the device lock, writes one byte to READY_FD
//                                                         and holds the lock until it is killed
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signin_context.h"
#include "tests/signin/api_endpoint_for_tests.h"

namespace {

using namespace std::chrono_literals;

int sign_out(const char* dir, const char* api_base, const char* ca_file, int gate) {
  char c;
  while (::read(gate, &c, 1) > 0) {
  }
  ::close(gate);
  zv::signin::testing::point_api_at(api_base, ca_file);
  auto context = zv::signin::make_signin_context(dir);
  context.lock_timeout = 60s;  // every process must get its turn even on a loaded machine
  const auto result = zv::signin::sign_out_everywhere(context);
  return result ? (*result ? 1 : 0) : 2;
}

int hold_lock(const char* dir, int ready) {
  auto lock = zv::signin::acquire_device_lock(dir, 0ms);
  if (!lock) return 1;
  if (::write(ready, "x", 1) != 1) return 1;
  ::close(ready);
  for (;;) std::this_thread::sleep_for(1h);
}

}  // namespace

int main(int argc, char** argv) {
  ::alarm(100);  // a helper that hangs ends anyway
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "sign-out" && argc == 6) return sign_out(argv[2], argv[3], argv[4], std::atoi(argv[5]));
  if (what == "hold-lock" && argc == 4) return hold_lock(argv[2], std::atoi(argv[3]));
  return 64;
}
