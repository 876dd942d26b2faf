#!/bin/sh
# A recording stand-in for "cmd" and "xdg-open" (neither runs an installer here): it appends the name it
# was called by and its arguments, each followed by "|", as one line to $ZV_LAUNCH_LOG, and writes to
# both output streams, which the shell must discard.
printf '%s|' "$(basename "$0")" "$@" >> "$ZV_LAUNCH_LOG"
printf '\n' >> "$ZV_LAUNCH_LOG"
echo "stand-in output"
echo "stand-in error" >&2
exit 0
