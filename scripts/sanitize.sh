#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (the
# framework's modules included, so its code is checked where ours calls it) and
# runs them: the headless suite in one process, shuffled, with leak checking;
# the window suite one process per test, each on a display of its own (the X
# libraries keep allocations for the life of a process, so leaks are not
# checked there). Any sanitizer report ends the run with a failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ZOR_SANITIZE_BUILD_DIR:-$root/build/sanitize}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

ZOR_SKIP_PLUGIN_BUILD=1 "$root/scripts/setup.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZOR_BUILD_TESTS=ON -DZOR_BUILD_BENCHMARKS=OFF \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build_dir" --target zor_tests zor_editor_tests

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
common_asan="abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"

ASAN_OPTIONS="detect_leaks=1:$common_asan" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/tests/zor_tests" --gtest_shuffle

cd "$build_dir"
ASAN_OPTIONS="detect_leaks=0:$common_asan" \
  ctest --output-on-failure --timeout 600 -j "$(nproc)" -L window
