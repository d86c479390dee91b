#!/usr/bin/env bash
# The two entry points of the project:
#   ./run.sh demo   set everything up and boot the demo package against the dev servers
#   ./run.sh test   set everything up and run the whole test suite
# BUILD_DIR (default: build) and JOBS (default: all cores) may be set.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

# setup [TARGET...]: configure and build the given targets (all without any).
setup() {
  ./tools/deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS" ${1:+--target "$@"}
}

case "${1:-}" in
  demo)
    # Only what tools/demo.sh runs: a first run need not compile the test suites.
    setup client bundler devserver
    exec ./tools/demo.sh "$BUILD_DIR"
    ;;
  test)
    ./tools/deps.sh
    ./tools/check-layers.py
    ./tools/check-format.sh
    setup
    cd "$BUILD_DIR"
    ctest --output-on-failure -j "$JOBS" --timeout 300
    ;;
  *)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac
