#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (the framework's modules included, so its code is checked where ours calls
# it) and runs the whole unit suite in one process under a virtual display.
# Any sanitizer report ends the run with a failure.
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
cmake --build "$build_dir" --target zor_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/tests/zor_tests" --gtest_shuffle
