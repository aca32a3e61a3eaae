#!/usr/bin/env bash
# Saves the wizard's frames, headless, at every page and in the states between (a fade half run, a
# pressed button, the compile dialog, each start mode) into OUT, one PNG per step. Run it before and
# after a change to the drawing or presenting code and compare the two folders byte for byte:
#   scripts/save-frames.sh build/app/ORVLInstaller /tmp/frames-before
#   scripts/save-frames.sh build/app/ORVLInstaller /tmp/frames-after
#   diff -r /tmp/frames-before /tmp/frames-after && echo identical
# The stand-in compiler prints its real elapsed seconds and the process log's last line names the run's
# log file after its start time, so the frames that show those lines may differ in these digits alone.
# Usage: scripts/save-frames.sh INSTALLER OUT [MAKE_DEMO]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
installer=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
make_demo=${3:-$root/build/tools/ide-sim/make-demo}
work=$(mktemp -d /tmp/orvl-frames-XXXXXX)
trap 'rm -rf "$work"' EXIT

# run NAME MODE MAKE_DEMO_ARGS... -- SCRIPT_LINES...: a fresh sandbox, the script, frames named NAME-N.
run() {
  local name=$1 mode=$2
  shift 2
  local demo_args=()
  while [ "$1" != -- ]; do
    demo_args+=("$1")
    shift
  done
  shift
  local sandbox="$work/$name"
  "$make_demo" "$sandbox" --installer "$installer" "${demo_args[@]}" >/dev/null
  local script="$work/$name.txt" step=0
  : >"$script"
  for line in "$@"; do
    if [ "$line" = shot ]; then
      step=$((step + 1))
      line="shot $out/$name-$(printf %02d $step).png"
    fi
    echo "$line" >>"$script"
  done
  (cd "$sandbox/ORVL" && ORVL_BACKEND=headless ORVL_SCRIPT="$script" ORVL_REGISTRY="$sandbox/HKCU.reg" \
    ./ORVLInstaller.exe $mode >/dev/null)
}

run install "" -- \
  shot "move NextButton 50 16" "wait 40" shot "wait 400" shot \
  "press NextButton 50 16" "wait 40" shot "release NextButton 50 16" "wait 400" shot \
  "move InstallIconLabel 20 10" shot "click NextButton" "wait 400" shot \
  "move TargetBox 40 200" "wait 40" shot "click TargetBox 40 200" "wait 40" shot "wait 400" shot \
  "click NextButton" "wait 400" shot "click PackageView 31 13" shot "click PackageView 80 13" shot \
  "click NextButton" "wait 400" shot "click NextButton" "wait 400" shot "click NextButton" "wait 400" shot
run failed "" --error-in OrvDocks -- \
  "click NextButton" "click NextButton" "click NextButton" "click NextButton" "click NextButton" \
  "wait 300" shot "click BtnOk" "wait 400" shot "click NextButton" "wait 400" shot
run uninst -uninst -- \
  shot "click NextButton" "wait 400" shot "click NextButton" "wait 400" shot "click NextButton" "wait 400" shot \
  "click NextButton" "wait 400" shot
run firstinst -firstinst -- \
  shot "click NextButton" "wait 400" shot "click NextButton" "wait 400" shot "click PrevButton" "wait 400" shot
echo "$(ls "$out" | wc -l) frames in $out"
