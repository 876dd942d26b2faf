#pragma once
// The per-user directory through which the platform's desktop applications coordinate. Every one of them
// derives the same path by the same rule.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zv::signin {

inline constexpr std::string_view kDeviceLockName = "device.lock";
inline constexpr std::string_view kSignedOutAtName = "signed-out-at";

// ZELVI_SIGNIN_DIR when set and not empty, exactly as given; else "zelvi-signin-" plus the hash of HOME
// under XDG_RUNTIME_DIR (when set and not empty) or the temporary directory. Reads the environment on
// every call and creates nothing.
std::filesystem::path signin_dir();

// The low 32 bits of the 64-bit FNV-1a hash of `bytes`.
std::uint32_t fnv1a64_low32(std::string_view bytes) noexcept;

// "zelvi-signin-" followed by the hash of `home` as eight lower-case hexadecimal digits.
std::string signin_dir_name(std::string_view home);

}  // namespace zv::signin
