#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need; with --fuzz also clang-16
# and its sanitizer and libFuzzer run-times, for tools/fuzz.sh.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev nlohmann-json3-dev
  libsecret-1-dev libbrotli-dev brotli libidn2-dev libpcre2-dev libssl-dev libicu-dev
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  xvfb xauth openbox x11-utils xdotool xclip wmctrl imagemagick dbus dbus-x11 gnome-keyring libsecret-tools
  libcpp-httplib-dev libnss-myhostname openssl binutils-mingw-w64-x86-64 locales
  libarchive-dev gpgv gnupg osslsigncode msitools util-linux
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-16 libclang-rt-16-dev llvm-16)
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}"

# The end-to-end tests serve the mock platform on loopback's default https port, as the platform serves
# its pages; a user who is not root may bind it only when unprivileged ports start at 443 or lower.
if [ "$(id -u)" -ne 0 ] && [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start)" -gt 443 ]; then
  $sudo sysctl -q -w net.ipv4.ip_unprivileged_port_start=443
fi
