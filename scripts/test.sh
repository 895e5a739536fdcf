#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBREXA_BUILD_DIR:-$root/build}
# On a shared machine OMBREXA_JOBS keeps the build and the test run to fewer processes.
jobs=${OMBREXA_JOBS:-$(nproc)}
"$root/scripts/deps.sh"

export CCACHE_BASEDIR="$root"
export QT_QPA_PLATFORM=offscreen
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
