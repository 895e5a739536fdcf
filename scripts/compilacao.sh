# Sourced by demo.sh and test.sh (after they set root and build): one compiler-cache set-up and one job count, so
# the demo reuses what the tests compiled, and the other way round, whatever the clone's or build's folder.
export CCACHE_BASEDIR="$root"
# With debug information ccache would otherwise hash the build folder, and two build folders would share nothing.
export CCACHE_NOHASHDIR=true
# On a shared machine OMBREXA_JOBS keeps the build and the test run to fewer processes.
jobs=${OMBREXA_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
