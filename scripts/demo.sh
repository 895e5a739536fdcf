#!/usr/bin/env bash
# Installs dependencies, builds and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBREXA_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target ombrexa
exec "$build/main/ombrexa" "$@"
