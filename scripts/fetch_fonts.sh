#!/usr/bin/env bash
# Fetches the four typefaces from their pinned npm packages, checks their
# sha256 and places them under resources/fonts/ with the names the build uses.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/resources/fonts"

# target name | npm package | file inside the package | sha256
fonts=(
  "MontserratLight.ttf|@expo-google-fonts/montserrat@0.4.2|300Light/Montserrat_300Light.ttf|963d772c9c44b3c401b257d693ad26006fc7bd54215957d51356b40e36353f84"
  "MontserratMedium.ttf|@expo-google-fonts/montserrat@0.4.2|500Medium/Montserrat_500Medium.ttf|cd161cba3a3cdcf68ad721920fcd164c87e7b7cc9e6bad510278c3fa378d91d2"
  "MontserratBold.ttf|@expo-google-fonts/montserrat@0.4.2|700Bold/Montserrat_700Bold.ttf|7fa93d7daa5c2f881a6727229c211782de6b76008fbd6346b3d7664e8fc83f43"
  "JostBlack.ttf|@expo-google-fonts/jost@0.4.2|900Black/Jost_900Black.ttf|c5af309532d111a8107b68379034994af6f12ae148fee6bdb5bbc379f9e9fbd0"
)

have_font() {
  [ -f "$dest/$1" ] && echo "$2  $dest/$1" | sha256sum --check --status
}

missing=0
for entry in "${fonts[@]}"; do
  IFS='|' read -r name _ _ sum <<<"$entry"
  have_font "$name" "$sum" || missing=1
done
[ "$missing" -eq 0 ] && { echo "Fonts are in place."; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for package in @expo-google-fonts/montserrat@0.4.2 @expo-google-fonts/jost@0.4.2; do
  (cd "$work" && npm pack --silent "$package" >/dev/null)
done
for archive in "$work"/*.tgz; do
  tar -xzf "$archive" -C "$work"
  mv "$work/package" "$work/$(basename "$archive" .tgz)"
done

mkdir -p "$dest"
for entry in "${fonts[@]}"; do
  IFS='|' read -r name package inner sum <<<"$entry"
  pkgdir="$work/expo-google-fonts-$(echo "$package" | sed -E 's#@expo-google-fonts/([a-z]+)@(.*)#\1-\2#')"
  src="$pkgdir/$inner"
  actual=$(sha256sum "$src" | cut -d' ' -f1)
  if [ "$actual" != "$sum" ]; then
    echo "Checksum mismatch for $inner from $package: got $actual, expected $sum" >&2
    exit 1
  fi
  install -m 0644 "$src" "$dest/$name"
done
echo "Fonts fetched and verified."
