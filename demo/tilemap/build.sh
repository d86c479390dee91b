#!/usr/bin/env bash
# Lays out the world map demo package: a copy of demo/tilemap/package whose
# assets/ gains the bundle "maps" (atlas, tileset, map data) and the manifest
# bundle "iOS", built by the bundler from sources make_world.py writes.
#   demo/tilemap/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: demo/tilemap/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR" >&2
  exit 2
fi
cd "$(dirname "$0")/../.."
build_dir=$1
out=$2
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
rm -rf "$out"
mkdir -p "$(dirname "$out")"
python3 demo/tilemap/make_world.py "$staging/maps"
cp -R demo/tilemap/package "$out"
mkdir -p "$out/assets"
"$build_dir/apps/bundler/bundler" build "$staging" demo/tilemap/bundles.json "$out/assets" >/dev/null
