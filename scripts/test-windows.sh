#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 and runs its tests under Wine: the 64-bit build runs,
# the 32-bit build (the IDEs' own kind, which Debian's Wine cannot run) only compiles and links.
# Every run starts from a fresh Wine prefix under the 64-bit build folder.
# Usage: scripts/test-windows.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build64=${ORVL_WIN64_BUILD_DIR:-$root/build-win64}
build32=${ORVL_WIN32_BUILD_DIR:-$root/build-win32}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
for target in "x86_64:$build64" "i686:$build32"; do
  cmake -S "$root" -B "${target#*:}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${target%%:*}.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVL_WERROR=$werror
  cmake --build "${target#*:}" -j "$(nproc)"
done

# The tests' emulator (wine-run) makes the prefix on first use; here the first start is made and
# timed on its own, so that a slow start shows as such and not as a slow test.
export ORVL_WINEPREFIX="$build64/wine-prefix" WINEPREFIX="$build64/wine-prefix" WINEDEBUG=-all
rm -rf "$ORVL_WINEPREFIX" "$ORVL_WINEPREFIX.lock"
start=$(date +%s%N)
"$build64/wine-run" cmd /c exit 0
wineserver -w
echo "test-windows: Wine's first start took $((($(date +%s%N) - start) / 1000000)) ms"

cd "$build64"
status=0
# Windows need an X server under Wine (the window search test makes one); a virtual one serves.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
# Wine's server outlives its last program for a few seconds; leave nothing running.
timeout 60 wineserver -w || wineserver -k || true
exit $status
