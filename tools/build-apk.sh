#!/usr/bin/env bash
# Packs a package source folder (with assets/ and bin/) into an .apk (a zip).
#   tools/build-apk.sh SOURCE_DIR OUTPUT.apk
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: tools/build-apk.sh SOURCE_DIR OUTPUT.apk" >&2
  exit 2
fi
src=$1
out=$2
mkdir -p "$(dirname "$out")"
out_abs=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out_abs"
# Sorted entry order and no extra attributes keep the archive stable.
(cd "$src" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | zip -q -X -D "$out_abs" -@)
