#pragma once
// The sign-in directory may lie in a directory that every local user can write (the temporary directory),
// under a name that anyone can compute. It is used only when it is a real directory (not a symlink) that
// belongs to this user and that nobody else can write, so that nobody else can place, replace or redirect
// a file in it.
#include <expected>
#include <filesystem>
#include <string>

namespace zv::signin {

// Whether `dir` is such a directory; the text says why not.
std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir);

// Creates `dir` with its missing parents, each 0700, then checks it as above. An existing directory is
// kept as it is when it passes (one that a peer created 0755 is fine).
std::expected<void, std::string> make_private_dir(const std::filesystem::path& dir);

}  // namespace zv::signin
