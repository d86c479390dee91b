#!/usr/bin/env bash
# Lays out the panel demo's package: demo/panels/package plus, under assets/,
# the panel bundles, the sounds bundle and the manifest bundle "iOS", built by
# the bundler from demo/panels/bundles. Deterministic.
#   demo/panels/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: demo/panels/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR" >&2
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
cp -R demo/panels/bundles/src/. "$staging/"
python3 demo/panels/bundles/make_sounds.py "$staging/sounds"
cp -R demo/panels/package "$out"
"$bundler" build "$staging" demo/panels/bundles/bundles.json "$out/assets" >/dev/null
