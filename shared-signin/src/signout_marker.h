#pragma once
// The sign-out marker "signed-out-at" in the sign-in directory: the Unix-millisecond time of the last
// sign-out everywhere, in decimal followed by a line feed. Every running application compares it with
// the last stamp it handled to notice a sign-out made by another one.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zv::signin {

// The marker's value; 0 when it is missing, unreadable, not a regular file, in a directory that is not
// this user's alone (private_dir.h), not UTF-8 or not a signed 64-bit decimal number (White_Space around
// it and one leading sign are allowed). Never follows a symlink and never waits on a FIFO.
std::int64_t read_signed_out_at(const std::filesystem::path& directory);

// The marker text as read: the same rules on a text already in memory.
std::int64_t parse_signed_out_at(std::string_view text) noexcept;

// Replaces the marker whole with `stamp` and a line feed. False when it could not be written, and
// nothing written when the directory is not this user's alone or the marker is not a regular file.
bool write_signed_out_at(const std::filesystem::path& directory, std::int64_t stamp);

}  // namespace zv::signin
