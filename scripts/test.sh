#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBREXA_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"

export CCACHE_BASEDIR="$root"
export QT_QPA_PLATFORM=offscreen
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
