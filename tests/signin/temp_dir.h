#pragma once
// The sign-in tests' private directories: the tests' shared one.
#include "tests/support/temp_dir.h"

namespace zv::signin::testing {

using test::TempDir;

}  // namespace zv::signin::testing
