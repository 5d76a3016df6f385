#!/usr/bin/env bash
# Builds the tests with sanitizers (the framework's modules included, so its
# code is checked where ours calls it) and runs them. Any sanitizer report ends
# the run with a failure. Usage: sanitize.sh [address] [thread]; with no
# argument both run, address first.
#
# address: AddressSanitizer and UndefinedBehaviorSanitizer, float-to-integer
# overflow included. The headless suite runs in one process, shuffled, with
# leak checking; the window suite one process per test, each on a display of
# its own (the X libraries keep allocations for the life of a process, so
# leaks are not checked there). Build folder: ZOR_SANITIZE_BUILD_DIR
# (build/sanitize).
#
# thread: ThreadSanitizer on the thread stress test (audio, automation, host
# state calls and the message thread at once on one instance), run for
# ZOR_STRESS_SECONDS (20) seconds. Build folder: ZOR_TSAN_BUILD_DIR
# (build/tsan). Nothing is suppressed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# Configures and builds the given targets with the given sanitizer flags.
build_sanitized()
{
  local build_dir=$1 compile_flags=$2 link_flags=$3
  shift 3
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZOR_BUILD_TESTS=ON -DZOR_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_FLAGS="$compile_flags" -DCMAKE_CXX_FLAGS="$compile_flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
        -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
        -DCMAKE_MODULE_LINKER_FLAGS="$link_flags"
  cmake --build "$build_dir" --target "$@"
}

run_address()
{
  local build_dir="${ZOR_SANITIZE_BUILD_DIR:-$root/build/sanitize}"
  local sanitizers="-fsanitize=address,undefined,float-cast-overflow"

  build_sanitized "$build_dir" "$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer" "$sanitizers" \
                  zor_tests zor_editor_tests

  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  local common_asan="abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"

  ASAN_OPTIONS="detect_leaks=1:$common_asan" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/tests/zor_tests" --gtest_shuffle

  (cd "$build_dir" && ASAN_OPTIONS="detect_leaks=0:$common_asan" \
     ctest --output-on-failure --timeout 600 -j "$(nproc)" -L window)
}

run_thread()
{
  local build_dir="${ZOR_TSAN_BUILD_DIR:-$root/build/tsan}"

  build_sanitized "$build_dir" "-fsanitize=thread -fno-omit-frame-pointer" "-fsanitize=thread" zor_stress_tests

  ZOR_STRESS_SECONDS="${ZOR_STRESS_SECONDS:-20}" \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=7" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/tests/zor_stress_tests"
}

configurations=("$@")
[ "${#configurations[@]}" -gt 0 ] || configurations=(address thread)

for configuration in "${configurations[@]}"; do
  case "$configuration" in
    address | thread) ;;
    *) echo "Unknown configuration '$configuration' (address, thread)" >&2; exit 2 ;;
  esac
done

ZOR_SKIP_PLUGIN_BUILD=1 "$root/scripts/setup.sh"

for configuration in "${configurations[@]}"; do
  "run_$configuration"
done
