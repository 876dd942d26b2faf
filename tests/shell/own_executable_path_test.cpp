// own_executable_path() against the real kernel: a helper program, copied into a temporary directory,
// changes its own file there while it runs and prints what the function gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "src/main/app_instance.h"
#include "tests/support/bound_child.h"
#include "tests/support/temp_dir.h"

namespace zv::shell {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* file;    // the helper's name in the directory
  const char* mode;    // what it does to its own file before asking
  const char* beside;  // a file the test puts beside it first, or null
  const char* path;    // the name own_executable_path() must give
};

constexpr Case kCases[] = {
    {"left alone", "zv-program", "keep", nullptr, "zv-program"},
    {"new program renamed onto it", "zv-program", "rename-over", nullptr, "zv-program"},
    {"removed, a new file written there", "zv-program", "unlink-create", nullptr, "zv-program"},
    {"removed, nothing put back", "zv-program", "unlink", nullptr, "zv-program"},
    // The kernel's text then names an existing file, but not ours.
    {"removed, another file has the link's text as its name", "zv-program", "unlink", "zv-program (deleted)",
     "zv-program"},
    {"really named with the suffix", "zv-program (deleted)", "keep", "zv-program", "zv-program (deleted)"},
    {"really named with the suffix, new program renamed onto it", "zv-program (deleted)", "rename-over",
     nullptr, "zv-program (deleted)"},
};

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OwnExecutablePath, IsWhereTheProgramWasStartedFromAlsoWhenItsFileWasReplaced) {
  const test::TempDir temp("zv-own-image");
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = temp.path() / std::to_string(index++);
    fs::create_directory(dir);
    const fs::path program = dir / c.file;
    fs::copy_file(ZV_OWN_IMAGE_HELPER, program);
    fs::permissions(program, fs::perms::owner_all);
    if (c.beside) std::ofstream(dir / c.beside) << "not the program\n";
    const fs::path out = dir / "out";
    const auto code = test::run_bound({program.string(), c.mode},
                                      test::FileActions().open(1, out, O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(read(out), (dir / c.path).string());
  }
}

}  // namespace
}  // namespace zv::shell
