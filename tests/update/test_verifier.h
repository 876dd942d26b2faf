#pragma once
// What the updater tests' own installer check (test_verifier.cpp) accepts and what it answers otherwise.
namespace zv::shell::testing {

inline constexpr const char* kTestSignedMarker = "zv-test-signed-installer";
inline constexpr const char* kTestRefusal = "installer signature not valid: not signed by the test signer";

}  // namespace zv::shell::testing
