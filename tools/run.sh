#!/usr/bin/env bash
# Builds the shell and runs it; arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
exec "${ZV_BUILD_DIR:-$root/build}/src/zelvi-velto" "$@"
