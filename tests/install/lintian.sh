#!/usr/bin/env bash
# Builds the Debian package from a built tree and has lintian check it: any error or warning fails,
# except the placeholder maintainer address, which a distributor replaces (TORVEX_MAINTAINER).
# Skipped (77) where lintian or dpkg-shlibdeps is not installed.
set -euo pipefail
build=$1
work=$2
for tool in lintian dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
# Into a folder of its own, so that a package made by hand in the build folder stays as it was.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/torvex_*.deb)
rm -rf "$work/_CPack_Packages"  # the staged tree; the package and lintian's findings stay
suppress=
case "$(dpkg-deb -f "$deb" Maintainer)" in
  *@localhost\>) suppress=bogus-mail-host,bogus-mail-host-in-debian-changelog ;;
esac
status=0
lintian --fail-on error,warning ${suppress:+--suppress-tags "$suppress"} "$deb" >"$work/lintian.txt" 2>&1 || status=$?
# lintian says as root that it would rather not run so; that line is no finding.
grep -v '^running with root privileges is not recommended!$' "$work/lintian.txt" || true
[ "$status" -eq 0 ] && echo "$(basename "$deb"): lintian found no error or warning"
exit "$status"
