#!/usr/bin/env bash
# The desktop entry and the AppStream description pass their validators, where those are installed.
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
[ $status -eq 0 ] || echo "desktop-file-validate and appstreamcli are not installed"
exit $status
