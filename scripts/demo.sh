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
"$build/tools/ide-sim/make-demo" "$sandbox" --installer "$build/app/ORVLInstaller" --ides 70,110,160
export ORVL_REGISTRY="$sandbox/HKCU.reg"
cd "$sandbox/ORVL"
if [ "${ORVL_BACKEND:-}" != headless ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A sample script: every page, an install into the checked IDE, a frame saved at each step.
  tour="$build/demo-tour.txt"
  shots="$build/demo-shots"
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
  cat <<MSG
demo: there is no display (DISPLAY is not set), so the wizard's window cannot open.
The demo sandbox is ready in $sandbox. Either give the wizard a virtual screen:
  xvfb-run -a scripts/demo.sh $*
or run it without a window, driven by a script (here a tour that installs and saves a frame per step
in $shots):
  cd "$sandbox/ORVL" && ORVL_BACKEND=headless ORVL_SCRIPT="$tour" ORVL_REGISTRY="$sandbox/HKCU.reg" ./ORVLInstaller.exe $*
MSG
  exit 1
fi
exec ./ORVLInstaller.exe "$@"
