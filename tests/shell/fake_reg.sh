#!/bin/sh
# A recording stand-in for the Windows `reg` program (which does not exist here): it logs its arguments
# and prints the canned output stored for the queried key, or the error `reg` prints for a missing key.
printf '%s|' "$@" >> "$ZV_REG_LOG"
printf '\n' >> "$ZV_REG_LOG"
key_file="$ZV_REG_DIR/$(printf '%s' "$2" | tr '\\' '_')"
if [ -f "$key_file" ]; then
  cat "$key_file"
  exit 0
fi
echo "ERROR: The system was unable to find the specified registry key or value." >&2
exit 1
