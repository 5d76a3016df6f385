#!/usr/bin/env bash
# Configures the project from a checkout path holding characters that are
# special in a regular expression (a clone under a folder named "c++", say):
# the configure step must not build a pattern from the path.
# Usage: configure_under_special_path.sh <source dir>
set -euo pipefail

source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

parent="$scratch/c++ (1) [a] {b} ^\$ x|y .*?"
mkdir -p "$parent"
ln -s "$source_dir" "$parent/zor"

cmake -S "$parent/zor" -B "$scratch/build" -G Ninja -DZOR_BUILD_TESTS=ON -DZOR_BUILD_BENCHMARKS=ON
