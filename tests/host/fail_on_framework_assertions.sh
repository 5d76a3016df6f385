#!/usr/bin/env bash
# Runs the VST3 host test and fails on every framework assertion that the
# host's or the plug-in's framework code reports (test builds print them).
#
# One is the framework's own and is let through, once: on Linux its VST3 client
# stops the plug-in's message thread and only then shuts the framework down on
# the host's thread, so the image cache's timer (running for a few seconds after
# an editor was open) is deleted off the message thread (juce_Timer.cpp:325).
# It comes after the host test prints "-- the host releases the plug-in". There
# is one image cache, so a second such assertion is a fault of ours.
set -uo pipefail

log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

unexpected=$(awk '/^-- the host releases the plug-in/ { releasing = 1 }
                  /JUCE Assertion failure/ {
                      if (releasing && ! excused && /juce_Timer\.cpp:325/) excused = 1
                      else print
                  }' "$log")

if [ -n "$unexpected" ]; then
  echo "Framework assertions:"
  echo "$unexpected"
  exit 1
fi

exit "$status"
