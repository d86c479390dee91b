#!/usr/bin/env bash
# Boots the demo package on an emulated device.
set -euo pipefail
BUILD_DIR=${1:-build}
echo "demo: not yet assembled"
