#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, fetches the fonts, builds
# ZOR.vst3 in Release and installs it into ~/.vst3. Needs no input; run it as
# root or as a user with sudo.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${ZOR_BUILD_DIR:-$root/build/release}"

packages=(
  juce-modules-source juce-tools cmake ninja-build g++ pkg-config ccache
  xvfb xauth nodejs npm
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libfreetype-dev libx11-dev libxcomposite-dev libxcursor-dev
  libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl1-mesa-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

# npm is only needed when it is not already there (machines with NodeSource's node ship their own).
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for package in "${missing[@]}"; do
    [[ "$package" == nodejs || "$package" == npm ]] || filtered+=("$package")
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$root/scripts/fetch_fonts.sh"

if [ "${ZOR_SKIP_PLUGIN_BUILD:-0}" = 1 ]; then
  exit 0
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOR_BUILD_TESTS=OFF -DZOR_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --target ZOR_VST3

bundle="$build_dir/ZOR_artefacts/Release/VST3/ZOR.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/ZOR.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed ZOR.vst3 into $HOME/.vst3"
