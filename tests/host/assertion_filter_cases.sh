#!/usr/bin/env bash
# Feeds fail_on_framework_assertions.sh made-up host output and checks which
# runs it lets pass: only the framework's one timer assertion at unload is
# excused, and only once.
set -uo pipefail

filter="$(cd "$(dirname "$0")" && pwd)/fail_on_framework_assertions.sh"
release="-- the host releases the plug-in"
timer="JUCE Assertion failure in juce_Timer.cpp:325"
other="JUCE Assertion failure in juce_Component.cpp:2813"
failures=0

# expect <exit status wanted> <exit status of the host> <description> <lines the host prints...>
expect() {
  local wanted=$1 hostStatus=$2 description=$3
  shift 3
  "$filter" bash -c 'printf "%s\n" "$@"; exit '"$hostStatus" host "$@" >/dev/null 2>&1
  local got=$?
  if [ "$got" -ne "$wanted" ]; then
    echo "FAILED: $description: exit $got, wanted $wanted"
    failures=$((failures + 1))
  fi
}

expect 0 0 "a clean run"                                 "-- loading" "$release"
expect 3 3 "a failing host without assertions"           "-- loading" "$release"
expect 0 0 "the unload's timer assertion"                "$release" "$timer"
expect 1 0 "a second timer assertion at unload"          "$release" "$timer" "$timer"
expect 1 0 "a timer assertion before the release"        "$timer" "$release"
expect 1 0 "another assertion at unload"                 "$release" "$other"
expect 1 0 "another assertion besides the excused one"   "$release" "$timer" "$other"

[ "$failures" -eq 0 ]
