#!/bin/sh
# Recording stand-ins for speech-dispatcher's `spd-say` (no speech server runs here) and for `which`,
# linked under those names: each call leaves a file of its own in $ZV_SPEECH_LOG, named by the time of
# the call, holding the program's name and every argument, each followed by a unit separator (0x1f).
# `which` then runs the real one, so the program search is the system's own.
name=$(basename "$0")
record="$ZV_SPEECH_LOG/$(date +%s%N)-$$"
{
  printf '%s\037' "$name"
  for argument in "$@"; do printf '%s\037' "$argument"; done
} > "$record.part"
mv "$record.part" "$record"
if [ "$name" = which ]; then
  exec /usr/bin/which "$@"
fi
exit 0
