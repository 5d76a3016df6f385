#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them under a virtual display. Pass a CTest regular expression to run a
# part only, e.g. ./scripts/sanitize.sh 'Editor'.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ZOR_SANITIZE_BUILD_DIR:-$root/build/sanitize}"
filter="${1:-}"

ZOR_SKIP_PLUGIN_BUILD=1 "$root/scripts/setup.sh"

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZOR_BUILD_TESTS=ON -DZOR_BUILD_BENCHMARKS=OFF \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build_dir" --target zor_tests zor_editor_tests

cd "$build_dir"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600 -j "$(nproc)" -E 'vst3_' ${filter:+-R "$filter"}
