#!/usr/bin/env bash
# A VST3 .so with undefined symbols only fails when a host opens it: catch it here.
set -euo pipefail
so="$1"
[ -f "$so" ] || { echo "missing $so" >&2; exit 1; }
out=$(ldd -r "$so" 2>&1)
if grep -qi 'undefined symbol' <<<"$out"; then
  grep -i 'undefined symbol' <<<"$out" >&2
  exit 1
fi
exports=$(nm -D --defined-only "$so")
for symbol in GetPluginFactory ModuleEntry ModuleExit; do
  grep -qw "$symbol" <<<"$exports" || { echo "missing export $symbol" >&2; exit 1; }
done
echo "no undefined symbols; exports present"
