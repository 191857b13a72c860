#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed runner on an installed demo lesson,
# from a folder outside both: it must find its data under share/torvex and draw what the build draws.
# Every program answers --version with the project's version, and has a manual page man can read.
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work/run" "$work/maps"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

programs=(torvex-run torvex-seat torvex-lesson torvex-behave)
[ -x "$build/torvex/torvex" ] && programs+=(torvex torvex-instructor)
expect=(bin/torvex-run bin/torvex-seat bin/torvex-lesson bin/torvex-behave
        share/torvex/FuelMap.cfg share/torvex/Fuels.cfg share/torvex/Ostrel.Pal share/torvex/Splash.bmp
        share/torvex/TorvexIntroSound.wav share/torvex/textures/ShortGrass.bmp share/torvex/photos/RoadRock.bmp
        share/torvex/lessons/01-grass-fire.fgl share/torvex/lessons/actions/01-grass-fire.actions.json
        share/doc/torvex/copyright share/doc/torvex/changelog.gz)
if [ -x "$build/torvex/torvex" ]; then
  expect+=(bin/torvex bin/torvex-instructor share/applications/org.torvex.Torvex.desktop
           share/icons/hicolor/scalable/apps/org.torvex.Torvex.svg share/metainfo/org.torvex.Torvex.metainfo.xml
           share/mime/packages/org.torvex.Torvex.xml share/applications/org.torvex.Instructor.desktop
           share/icons/hicolor/scalable/apps/org.torvex.Instructor.svg)
fi
# A manual page for every program in bin/, where the build had help2man to make them.
if command -v help2man >/dev/null; then
  for p in "${programs[@]}"; do expect+=("share/man/man1/$p.1.gz"); done
fi
for f in "${expect[@]}"; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# Only the instructors' tools go to bin/; the generators serve the build.
for f in torvex-assets torvex-landscape; do
  [ ! -e "$prefix/bin/$f" ] || { echo "installed, but only the build needs it: bin/$f"; exit 1; }
done

# Every program, installed or only built, gives its name and the project's version, and nothing else.
version=$(sed -n 's/^#define TORVEX_VERSION "\(.*\)"$/\1/p' "$build/generated/torvex_version.h")
[ -n "$version" ] || { echo "no version in $build/generated/torvex_version.h"; exit 1; }
for p in "${programs[@]}" torvex-assets torvex-landscape; do
  exe=$prefix/bin/$p
  [ -e "$exe" ] || exe=$build/torvex/$p
  said=$("$exe" --version 2>&1) || { echo "$p --version: status $?"; exit 1; }
  [ "$said" = "$p $version" ] || { echo "$p --version says: $said"; exit 1; }
done
# The manual pages read without a fault, each under its program's name.
if command -v help2man >/dev/null && command -v man >/dev/null; then
  for p in "${programs[@]}"; do
    page=$prefix/share/man/man1/$p.1.gz
    faults=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
      { echo "man -l $page failed: $faults"; exit 1; }
    [ -z "$faults" ] || { echo "$p.1: $faults"; exit 1; }
    shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH=$prefix/share/man man "$p" 2>&1) || { echo "man $p: $shown"; exit 1; }
    grep -Eq "^ *$p +- " <<<"$shown" || { echo "man $p shows no name line for it: $(head -5 <<<"$shown")"; exit 1; }
  done
fi

lesson=$prefix/share/torvex/lessons/01-grass-fire.fgl
cd "$work/run"
TORVEX_MAP_DIR=$work/maps "$prefix/bin/torvex-run" "$lesson" --minutes 20 --png installed.png >installed.txt
TORVEX_MAP_DIR=$work/maps "$build/torvex/torvex-run" "$lesson" --minutes 20 --png built.png >built.txt
tail -1 installed.txt
grep -q "^stop: minutes .*cells burned [1-9]" installed.txt || { echo "the installed runner burned nothing"; exit 1; }
# The same picture as the build's runner: the textures were found in the installed data folder.
cmp installed.png built.png || { echo "the installed runner drew a different map"; exit 1; }
cmp installed.txt built.txt
# The runner wrote what it was asked for, and the program only its map.
[ "$(ls "$work/maps")" = "Current.Fue" ] || { echo "unexpected files: $(ls "$work/maps")"; exit 1; }
# torvex-run --join becomes the installed torvex-seat, which reads the arguments and speaks as
# torvex-run; without torvex-seat beside it, torvex-run says so. torvex-run itself links no Qt.
status=0
"$prefix/bin/torvex-run" --join 127.0.0.1 --code ABCD --name Ana >join.out 2>join.err || status=$?
[ $status -eq 2 ] && grep -q "^torvex-run: '127.0.0.1' has no port" join.err ||
  { echo "torvex-run --join did not hand over to torvex-seat: status $status, $(cat join.err)"; exit 1; }
mv "$prefix/bin/torvex-seat" "$prefix/bin/torvex-seat.away"
status=0
"$prefix/bin/torvex-run" --join 127.0.0.1 --code ABCD --name Ana >join.out 2>join.err || status=$?
mv "$prefix/bin/torvex-seat.away" "$prefix/bin/torvex-seat"
[ $status -eq 1 ] && grep -q "^torvex-run: --join is played by torvex-seat, which cannot be started" join.err ||
  { echo "torvex-run --join without torvex-seat: status $status, $(cat join.err)"; exit 1; }
if ldd "$prefix/bin/torvex-run" | grep -q libQt6; then echo "the installed torvex-run links Qt"; exit 1; fi

if [ -x "$prefix/bin/torvex" ]; then
  "$prefix/bin/torvex" --help >/dev/null
  # A mistake on the command line: the usage on stderr, status 2, and no run.
  status=0
  "$prefix/bin/torvex" --bogus >bogus.out 2>bogus.err || status=$?
  [ $status -eq 2 ] && [ ! -s bogus.out ] && grep -q "^Usage: torvex" bogus.err || { echo "torvex --bogus: status $status"; exit 1; }
  # A lesson named on the command line runs headless, here from a relative path.
  cp "$prefix/share/torvex/lessons/03-slash-fire.fgl" .
  TORVEX_MAP_DIR=$work/maps "$prefix/bin/torvex" 03-slash-fire.fgl --headless >slash.txt
  grep -q "^Torvex: running the lesson $work/run/03-slash-fire.fgl without a window" slash.txt &&
    grep -q "^stop: end of simulation" slash.txt || { echo "torvex LESSON --headless did not run it"; cat slash.txt; exit 1; }
fi
echo "installed and ran from $prefix"
