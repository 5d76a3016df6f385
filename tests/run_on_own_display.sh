#!/usr/bin/env bash
# Runs a command on a virtual display of its own. Tests that open windows get
# one each, so that parallel test processes never take the keyboard focus (or a
# menu's focus) from each other's windows. Xvfb picks a free display number
# itself (-displayfd), so concurrent starts cannot race for the same one.
set -euo pipefail

ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$ready"' EXIT

for _ in $(seq 1 200); do
  [ -s "$ready" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.02
done

display=$(head -n 1 "$ready")
[ -n "$display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }

DISPLAY=":$display" "$@"
