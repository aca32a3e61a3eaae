#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 and runs its tests under Wine: the 64-bit build runs,
# the 32-bit build (the IDEs' own kind, which Debian's Wine cannot run) only compiles and links.
# Every run starts from fresh Wine prefixes under the 64-bit build folder: one for the install tests
# (tests/windows), one for the rest.
# Usage: scripts/test-windows.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build64=${ORVL_WIN64_BUILD_DIR:-$root/build-win64}
build32=${ORVL_WIN32_BUILD_DIR:-$root/build-win32}

if [ "${ORVL_WINE_SUITE_DISPLAY:-}" != "$PPID" ]; then
  "$root/scripts/setup.sh"
  werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  for target in "x86_64:$build64" "i686:$build32"; do
    cmake -S "$root" -B "${target#*:}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${target%%:*}.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVL_WERROR=$werror
    cmake --build "${target#*:}" -j "$(nproc)"
  done
  # The rest runs on a virtual X server: Wine's windows, and its desktop, need one. The variable tells
  # the script started there (its parent, since exec keeps the process id) that it is that second part.
  export ORVL_WINE_SUITE_DISPLAY=$$
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export WINEDEBUG=-all
prefixes=("$build64/wine-prefix" "$build64/wine-prefix-install")
stop_servers() {
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
}
trap stop_servers EXIT

# The tests' emulator (wine-run) makes a prefix on first use; here each is made and timed on its own,
# so that a slow start shows as such and not as a slow test, and a start that fails shows what Wine said
# (the only place where it is seen: the tests themselves keep Wine quiet) and is made again from nothing.
first_start() {
  local prefix=$1 attempt status output
  for attempt in 1 2 3; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix" "$prefix.lock"
    start=$(date +%s%N)
    status=0
    # After a failure, the prefix is made as it was before the tests had a display of their own: with
    # none (Wine then boots without its X11 driver; the tests bring the display later).
    if [ "$attempt" -eq 1 ]; then
      output=$(ORVL_WINEPREFIX=$prefix "$build64/wine-run" cmd /c exit 0 2>&1) || status=$?
    else
      output=$(env -u DISPLAY ORVL_WINEPREFIX=$prefix "$build64/wine-run" cmd /c exit 0 2>&1) || status=$?
    fi
    if [ "$status" -eq 0 ]; then
      echo "test-windows: Wine's first start in $(basename "$prefix") took $((($(date +%s%N) - start) / 1000000)) ms"
      return 0
    fi
    echo "test-windows: Wine's first start in $(basename "$prefix") failed with status $status (try $attempt of 3); Wine printed:"
    printf '%s\n' "$output"
    [ -f "$prefix.boot.log" ] && sed 's/^/  boot: /' "$prefix.boot.log"
    WINEPREFIX=$prefix timeout 60 wineserver -w 2>/dev/null || true
    sleep 2
  done
  echo "test-windows: Wine could not start in $(basename "$prefix"); the tests will show what fails"
  return 1
}
for prefix in "${prefixes[@]}"; do
  first_start "$prefix" || true
done
# A program that stays on each prefix's desktop until the end (tests/windows/tools/DesktopKeeper.cpp says
# why) keeps one Wine server and one desktop process for the whole run, rather than one session per test,
# each started anew.
for prefix in "${prefixes[@]}"; do
  ORVL_WINEPREFIX=$prefix "$build64/wine-run" "$build64/tests/windows/orvl_desktop_keeper.exe" \
    </dev/null >/dev/null 2>&1 &
done

cd "$build64"
status=0
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
exit $status
