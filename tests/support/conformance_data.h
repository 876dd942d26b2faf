#pragma once
// The WHATWG and web-platform-tests vectors live in the shared folder beside the project
// (cmake -DZV_SHARED_DIR=<dir>); ZV_CONFORMANCE_DIR in the environment names another folder. A clone
// without them skips the conformance tests and says why; CI sets ZV_REQUIRE_CONFORMANCE=1, which makes
// their absence a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zv::test {

// `name` in the conformance folder. ZV_CONFORMANCE_DEFAULT_DIR is the build's folder.
inline std::string conformance_file(const std::string& name) {
  const char* dir = std::getenv("ZV_CONFORMANCE_DIR");
  return std::string(dir && *dir ? dir : ZV_CONFORMANCE_DEFAULT_DIR) + "/" + name;
}

inline bool conformance_required() {
  const char* required = std::getenv("ZV_REQUIRE_CONFORMANCE");
  return required && std::string(required) == "1";
}

}  // namespace zv::test

// In a test body: skips the test (or, when required, fails it) unless the file is there.
#define ZV_SKIP_WITHOUT_CONFORMANCE_FILE(path)                                                          \
  do {                                                                                                  \
    if (!std::filesystem::exists(path)) {                                                               \
      if (::zv::test::conformance_required()) FAIL() << "conformance data missing: " << (path);         \
      GTEST_SKIP() << "no conformance data at " << (path)                                               \
                   << ": the shared folder beside the project is absent (cmake -DZV_SHARED_DIR=<dir>)"; \
    }                                                                                                   \
  } while (false)
