#!/usr/bin/env bash
# The desktop entries and the AppStream description pass their validators, each entry's icon is one
# of ours and its own, and the lesson file type is one the desktop's MIME database takes, where
# those tools are installed. Arguments: packaging/ in the source tree and in the build tree (which
# holds the AppStream description made from it).
set -euo pipefail
dir=$1
built=$2
status=77
# The trainee's program and the instructor's console, each with an icon of its own beside it.
icons=()
for entry in "$dir"/*.desktop; do
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$dir/$icon.svg" ] || { echo "$(basename "$entry"): no icon $icon.svg"; exit 1; }
  icons+=("$icon")
done
[ ${#icons[@]} -ge 2 ] || { echo "expected the program's and the console's desktop entries, found ${#icons[@]}"; exit 1; }
[ "$(printf '%s\n' "${icons[@]}" | sort -u | wc -l)" -eq ${#icons[@]} ] || { echo "two entries share an icon"; exit 1; }
if command -v python3 >/dev/null; then
  python3 -c 'import sys, xml.etree.ElementTree as E; [E.parse(f) for f in sys.argv[1:]]' "$dir"/*.svg ||
    { echo "an icon is not well-formed SVG"; exit 1; }
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$dir"/*.desktop
  status=0
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$built"/*.metainfo.xml
  status=0
fi
if command -v update-mime-database >/dev/null; then
  # The type the entry opens is the one the definition gives to *.fgl.
  mime=$(mktemp -d)
  trap 'rm -rf "$mime"' EXIT
  mkdir "$mime/packages"
  cp "$dir"/*.mime.xml "$mime/packages/"
  update-mime-database "$mime" >/dev/null 2>&1 || { echo "update-mime-database refuses the lesson type"; exit 1; }
  type=$(sed -n 's/^MimeType=\(.*\);$/\1/p' "$dir"/*.desktop)
  grep -qx "$type:\*\.fgl" "$mime/globs" || { echo "*.fgl is not $type in the MIME database"; exit 1; }
  status=0
fi
[ $status -eq 0 ] || echo "desktop-file-validate, appstreamcli and update-mime-database are not installed"
exit $status
