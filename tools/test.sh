#!/usr/bin/env bash
# Builds everything and runs every test; ctest prints its summary last.
#
#   tools/test.sh [ctest arguments]             the plain build in build/ (or $ZV_BUILD_DIR)
#   tools/test.sh --sanitize [ctest arguments]  AddressSanitizer and UndefinedBehaviorSanitizer over the whole
#                                               suite, built into build-asan/ (or $ZV_BUILD_DIR)
#   tools/test.sh --sanitize --fast [...]       the same build, without the end-to-end and GUI tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
fast=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=1; shift ;;
    --fast) fast=1; shift ;;
    *) break ;;
  esac
done
if [ "$fast" -eq 1 ] && [ "$sanitize" -eq 0 ]; then
  echo "tools/test.sh: --fast belongs to --sanitize" >&2
  exit 2
fi

if [ "$sanitize" -eq 0 ]; then
  "$root/tools/build.sh"
  cd "${ZV_BUILD_DIR:-$root/build}"
  exec ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
fi

source "$root/tools/sanitizer-env.sh"
build=${ZV_BUILD_DIR:-$root/build-asan}
# JavaScriptCore is built without run-time type information, so the vptr check cannot read its objects
# (it calls shared_ptr code that our binaries instantiate).
flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
args=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined")
# The fast part leaves the benchmarks unbuilt as well: nothing of them runs as a test.
exclude=()
if [ "$fast" -eq 1 ]; then
  args+=(-DZV_BUILD_BENCH=OFF)
  exclude=(-LE gui)
fi
ZV_BUILD_DIR="$build" ZV_BUILD_TYPE=${ZV_BUILD_TYPE:-RelWithDebInfo} "$root/tools/build.sh" "${args[@]}"
cd "$build"
exec ctest --output-on-failure --timeout 900 -j "$(nproc)" "${exclude[@]}" "$@"
