#pragma once
// What the updater tests' own installer check (test_verifier.cpp) accepts and what it answers otherwise.
namespace zv::shell::testing {

inline constexpr const char* kTestSignedMarker = "zv-test-signed-installer";
inline constexpr const char* kTestRefusal = "installer signature not valid: not signed by the test signer";
// A signed file that also holds this is changed by the check itself (a byte is appended) as it passes:
// what a page that sends more while the check runs does to the file.
inline constexpr const char* kChangedWhileCheckedMarker = "zv-test-changed-while-checked";

}  // namespace zv::shell::testing
