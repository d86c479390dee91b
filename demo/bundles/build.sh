#!/usr/bin/env bash
# Lays out the demo package with its bundles: a copy of demo/package whose
# assets/ gains the bundles of bundles.json, the manifest bundle "Android" and
# the resource list Android_files.txt. Deterministic: the same sources give the
# same files.
#   demo/bundles/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: demo/bundles/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR" >&2
  exit 2
fi
cd "$(dirname "$0")/../.."
build_dir=$1
out=$2
bundler="$build_dir/apps/bundler/bundler"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

rm -rf "$out"
mkdir -p "$(dirname "$out")"
cp -R demo/bundles/src/. "$staging/"
python3 demo/bundles/make_sounds.py "$staging/sounds"
cp -R demo/package "$out"
# A 32-bit process reads the same scripts from its own folder.
cp -R "$out/assets/Lua64" "$out/assets/Lua32"
"$bundler" build "$staging" demo/bundles/bundles.json "$out/assets" >/dev/null
"$bundler" list "$out/assets" 1 Android
