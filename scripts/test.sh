#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite: the Linux program, then
# the Windows program under Wine (scripts/test-windows.sh). ORVL_SKIP_WINDOWS=1 runs the Linux half
# alone. Both halves run even when the first has failing tests; the exit status is a failure if either has.
# Usage: scripts/test.sh [extra ctest arguments, given to both halves]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${ORVL_BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
start=$(date +%s)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVL_WERROR=$werror ${ORVL_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"
status=0
# The windowed tests need an X server; a virtual one serves on machines without a display.
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
echo "test: the Linux half took $(($(date +%s) - start)) s"
if [ "${ORVL_SKIP_WINDOWS:-}" = "1" ]; then
  echo "test: the Windows half is skipped (ORVL_SKIP_WINDOWS=1)"
  exit $status
fi
start=$(date +%s)
"$root/scripts/test-windows.sh" "$@" || status=$?
echo "test: the Windows half took $(($(date +%s) - start)) s"
exit $status
