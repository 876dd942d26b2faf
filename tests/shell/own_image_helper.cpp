// Started by own_executable_path_test.cpp from a copy in a temporary directory: does to its own file what
// the mode says (as an update that installs a new program over a running one does), then prints what
// own_executable_path() gives, or the error on standard error with exit code 1.
//   own_image_helper keep | rename-over | unlink-create | unlink
// Its own file is argv[0], which the test gives as a full path.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "src/main/app_instance.h"

namespace {

bool write_file(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "#!/bin/sh\n";
  return static_cast<bool>(out.flush());
}

// Whether the mode's change to `self` was made.
bool change(std::string_view mode, const std::string& self) {
  if (mode == "keep") return true;
  if (mode == "rename-over")  // a package manager's way: the new file goes beside, then onto the name
    return write_file(self + ".new") && std::rename((self + ".new").c_str(), self.c_str()) == 0;
  if (mode == "unlink-create") return std::remove(self.c_str()) == 0 && write_file(self);
  if (mode == "unlink") return std::remove(self.c_str()) == 0;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[0][0] != '/') return 2;
  if (!change(argv[1], argv[0])) {
    std::fprintf(stderr, "cannot %s %s: %s\n", argv[1], argv[0], std::strerror(errno));
    return 2;
  }
  const auto path = zv::shell::own_executable_path();
  if (!path) {
    std::fprintf(stderr, "%s\n", path.error().c_str());
    return 1;
  }
  std::fputs(path->c_str(), stdout);
  return 0;
}
