#!/usr/bin/env bash
# Sets up a fresh machine, builds the installer and the IDE stand-in, lays out a demo sandbox
# (a library distribution and a registry with installed stand-in IDEs) and runs the wizard in it.
# Usage: scripts/demo.sh [wizard arguments, e.g. -uninst]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${ORVL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
if [ ! -x "$build/app/ORVLInstaller" ] || [ ! -x "$build/tools/ide-sim/ide-sim" ]; then
  echo "demo: the build finished, but the wizard program does not exist yet; there is nothing to run."
  exit 0
fi
sandbox=${ORVL_DEMO_DIR:-$root/demo}
"$build/tools/ide-sim/make-demo" "$sandbox" --installer "$build/app/ORVLInstaller"
export ORVL_REGISTRY="$sandbox/HKCU.reg"
cd "$sandbox/ORVL"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${ORVL_BACKEND:-}" ]; then
  echo "demo: no display; running under a virtual X server (xvfb-run). Set DISPLAY to see the window."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./ORVLInstaller.exe "$@"
fi
exec ./ORVLInstaller.exe "$@"
