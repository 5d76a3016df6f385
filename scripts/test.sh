#!/usr/bin/env bash
# Builds everything (plug-in, unit tests, VST3 host test, benchmark) and runs
# the whole test suite under a virtual display.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ZOR_TEST_BUILD_DIR:-$root/build/tests}"

ZOR_SKIP_PLUGIN_BUILD=1 "$root/scripts/setup.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_BUILD_TESTS=ON -DZOR_BUILD_BENCHMARKS=ON -DZOR_WARNINGS_AS_ERRORS=ON
cmake --build "$build_dir"

cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 300 -j "$(nproc)"
