#!/usr/bin/env bash
# A deliberate include past its layer, written relative to its file, in every folder the build
# compiles: the include check must refuse each one (and take the tree as it is).
set -euo pipefail
source=$1
roots=$2
work=$3
shift 3
check=(python3 "$source/tests/layers/check_includes.py")
"${check[@]}" "$source" "$roots" "$@" || { echo "the tree as it is was refused"; exit 1; }

rm -rf "$work"
for pair in "$@"; do
  folder=${pair%%=*}
  mkdir -p "$work/$folder"
  # Climbing out of the folder is refused wherever it leads.
  echo '#include "../app/sim.h"' >"$work/$folder/climbs.cpp"
done
# Beside-the-file lookup into a folder above: ui/qt from ui, exercise/qt from exercise, a tool from
# the window, the window from a tool.
mkdir -p "$work/ui/qt" "$work/exercise/qt" "$work/ui/qt/run"
touch "$work/ui/qt/program.h" "$work/exercise/qt/seat_link.h" "$work/ui/qt/run/runner.h"
echo '#include "qt/program.h"' >"$work/ui/reaches_up.cpp"
echo '#include "qt/seat_link.h"' >"$work/exercise/reaches_up.cpp"
echo '#include "run/runner.h"' >"$work/ui/qt/reaches_sideways.cpp"
# Downward, beside the file, is fine.
mkdir -p "$work/behaviour/korrin32"
touch "$work/behaviour/korrin32/korrin32.h"
echo '#include "korrin32/korrin32.h"' >"$work/behaviour/reaches_down.cpp"

status=0
"${check[@]}" "$work" "$roots" "$@" >"$work.out" || status=$?
[ $status -eq 1 ] || { echo "the check passed a tree of bad includes (status $status)"; exit 1; }
for pair in "$@"; do
  folder=${pair%%=*}
  grep -q "^$folder/climbs.cpp:1: " "$work.out" || { echo "not refused: $folder/climbs.cpp"; cat "$work.out"; exit 1; }
done
for f in ui/reaches_up.cpp exercise/reaches_up.cpp ui/qt/reaches_sideways.cpp; do
  grep -q "^$f:1: .*may not see" "$work.out" || { echo "not refused: $f"; cat "$work.out"; exit 1; }
done
if grep -q "reaches_down" "$work.out"; then echo "refused a downward include"; exit 1; fi
echo "refused $(wc -l <"$work.out") includes past their layers"
