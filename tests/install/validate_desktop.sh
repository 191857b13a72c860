#!/usr/bin/env bash
# The desktop entry and the AppStream description pass their validators, and the lesson file type
# is one the desktop's MIME database takes, where those tools are installed.
set -euo pipefail
dir=$1
status=77
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$dir"/*.desktop
  status=0
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$dir"/*.metainfo.xml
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
