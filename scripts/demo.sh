#!/usr/bin/env bash
# Sets up a fresh machine, builds the installer and the IDE stand-in, lays out a fresh demo sandbox
# (a library distribution and a registry with installed stand-in IDEs), copies the installer alone into
# the distribution and opens the wizard there in an SDL2 window.
# Usage: scripts/demo.sh [-uninst | -firstinst]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${ORVL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target ORVLInstaller make-demo ide-sim
sandbox=${ORVL_DEMO_DIR:-$root/demo}
"$build/tools/ide-sim/make-demo" "$sandbox" --installer "$build/app/ORVLInstaller" --ides 70,160,290
export ORVL_REGISTRY="$sandbox/HKCU.reg"
cd "$sandbox/ORVL"
# A sample script: every page, an install into the checked IDE, a frame saved at each step.
tour="$build/demo-tour.txt"
shots="$build/demo-shots"
# Whether DISPLAY is a virtual X server of xvfb-run (its authority file) or any Xvfb on that display.
xvfb_display() {
  case "${XAUTHORITY:-}" in */xvfb-run.*) return 0 ;; esac
  local number=${DISPLAY#*:}
  number=${number%%.*}
  pgrep -a Xvfb 2>/dev/null | grep -Eq "(^| )Xvfb .*:$number( |$)"
}
write_tour() {
  mkdir -p "$shots"
  {
    echo "shot $shots/1-welcome.png"
    echo "click NextButton"
    echo "shot $shots/2-task.png"
    echo "click NextButton"
    echo "shot $shots/3-target.png"
    echo "click NextButton"
    echo "shot $shots/4-packages.png"
    echo "click NextButton"
    echo "shot $shots/5-process.png"
    echo "click NextButton"
    echo "shot $shots/6-installed.png"
    echo "click NextButton"
    echo "shot $shots/7-end.png"
    echo "dump $shots/state.txt"
  } >"$tour"
}
if [ "${ORVL_BACKEND:-}" = headless ]; then
  # The headless tour: without a script of the caller's, the sample one; say where its frames went.
  if [ -z "${ORVL_SCRIPT:-}" ]; then
    write_tour
    export ORVL_SCRIPT="$tour"
    status=0
    ./ORVLInstaller.exe "$@" || status=$?
    echo "demo: the headless tour saved its frames and the final state in $shots"
    ls "$shots"
    exit "$status"
  fi
  exec ./ORVLInstaller.exe "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  write_tour
  cat <<MSG
demo: there is no display (DISPLAY is not set), so the wizard's window cannot open.
The demo sandbox is ready in $sandbox. Either give the wizard a virtual screen:
  xvfb-run -a scripts/demo.sh $*
or run it without a window, driven by a script (here a tour that installs and saves a frame per step
in $shots):
  cd "$sandbox/ORVL" && ORVL_BACKEND=headless ORVL_SCRIPT="$tour" ORVL_REGISTRY="$sandbox/HKCU.reg" ./ORVLInstaller.exe $*
(or simply: ORVL_BACKEND=headless scripts/demo.sh $*)
MSG
  exit 1
fi
# xvfb-run starts a private X server and gives it no window manager: the wizard opens there, where no one
# sees it. Say so, and how to photograph it or to take the headless tour instead.
if [ -n "${DISPLAY:-}" ] && xvfb_display; then
  cat <<MSG
demo: the wizard opens on a virtual screen (display $DISPLAY, started by xvfb-run): nothing shows on your
own screen, and the wizard waits there until it is closed (Ctrl+C here ends it).
To photograph it, from another terminal while it runs:
  DISPLAY=$DISPLAY XAUTHORITY=${XAUTHORITY:-} xwd -root -silent -out /tmp/orvl-demo.xwd
  (ImageMagick turns it into a PNG: convert /tmp/orvl-demo.xwd /tmp/orvl-demo.png)
or take the headless tour instead, which saves a frame of every step in $shots:
  ORVL_BACKEND=headless scripts/demo.sh $*
MSG
fi
exec ./ORVLInstaller.exe "$@"
