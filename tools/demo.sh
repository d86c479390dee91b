#!/usr/bin/env bash
# Builds the demo package and boots it on a fresh emulated device, printing the log.
#   tools/demo.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
out="$BUILD_DIR/demo"
rm -rf "$out/device"
mkdir -p "$out/device"
demo/bundles/build.sh "$BUILD_DIR" "$out/package"
./tools/build-apk.sh "$out/package" "$out/demo.apk"
echo "== booting demo.apk (3 seconds of game time)"
"$BUILD_DIR/apps/client/client" --package "$out/demo.apk" --device "$out/device" \
  --fixed-dt 0.033333 --seconds 3 --log-json "$out/log.jsonl"
echo "== demo finished; log also in $out/log.jsonl"
