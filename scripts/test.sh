#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBREXA_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"

export QT_QPA_PLATFORM=offscreen
. "$root/scripts/compilacao.sh"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
