#!/usr/bin/env bash
# Fails with the diff when C++ sources disagree with .clang-format.
#   tools/check-format.sh           every tracked source file
#   tools/check-format.sh REV       only the files changed since REV (and uncommitted ones)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=$( (git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h'; git ls-files -o --exclude-standard -- '*.cpp' '*.h') | sort -u)
else
  files=$(git ls-files -- '*.cpp' '*.h' 2>/dev/null || find engine game apps tests bench -name '*.cpp' -o -name '*.h')
fi
# One clang-format per file, in parallel; each prints its diff and fails when it differs.
if printf '%s\n' $files | xargs -r -P "$(nproc)" -I{} sh -c \
  'clang-format --style=file "$1" | diff -u --label "$1" --label "$1 (formatted)" "$1" -' _ {}; then
  exit 0
fi
echo "check-format: the files above disagree with .clang-format; run clang-format -i on them" >&2
exit 1
