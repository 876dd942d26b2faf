#pragma once
// The platform's hosts. They are one build setting, defined in exactly one translation unit of each
// executable (src/main/platform_hosts.cpp for the product), so that a test build differs only there.
#include <string_view>

namespace zv::hosts {

std::string_view app_host();            // the panel's host, also the sign-in API's
std::string_view other_product_host();  // the maker's other product host
std::string_view maker_domain();        // the maker's domain; both hosts lie under it

// A PEM file of extra certificate authorities that the web views and the sign-in client trust, or empty.
// The product trusts the system store alone.
std::string_view extra_trusted_ca_file();

// The publisher whose signature an installer must carry before the updater starts it: its OpenPGP public
// key (the bytes of `gpg --export`, binary) and the SHA-256 fingerprint of its code-signing certificate
// (64 hexadecimal digits). Empty when the build names none: installers that would need it are refused.
std::string_view publisher_openpgp_key();
std::string_view publisher_certificate_sha256();

}  // namespace zv::hosts
