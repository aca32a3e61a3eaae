#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${ORVL_BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVL_WERROR=$werror ${ORVL_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"
cd "$build"
# The windowed tests need an X server; a virtual one serves on machines without a display.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
