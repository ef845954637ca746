#!/usr/bin/env bash
# Builds the Debian package with the package workflow, then checks it from the
# outside: its name, what it holds, its control fields, and that the binary it
# holds runs. Run from the source tree: check_package.sh CMAKE VERSION RELEASE_DATE
set -euo pipefail
cmake=$1 version=$2 date=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --workflow --preset package
deb=build/package/talmorven_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "$deb was not built"

echo "== dpkg-deb -c $deb"
listing=$(dpkg-deb -c "$deb")
echo "$listing"
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort | tr '\n' ' ')
expected="./usr/bin/talmorven ./usr/share/doc/talmorven/copyright ./usr/share/man/man6/talmorven.6.gz "
[ "$files" = "$expected" ] || fail "the package holds '$files', not '$expected'"

echo "== dpkg-deb -I $deb"
dpkg-deb -I "$deb"
# dpkg-shlibdeps names the libraries the binary is linked with.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for library in libc6 libstdc++6 libncursesw6; do
  grep -Fqx "$library" <<<"$names" || fail "Depends: '$depends' lacks $library"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no description paragraph"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
binary=$root/usr/bin/talmorven
first=$("$binary" --version | head -n 1)
[ "$first" = "talmorven $version" ] || fail "--version printed '$first'"
! readelf -S "$binary" | grep -Eq '\.(symtab|debug_)' || fail "the binary is not stripped"
cmp "$root/usr/share/doc/talmorven/copyright" LICENSE || fail "the copyright file is not LICENSE"
title=$(gzip -dc "$root/usr/share/man/man6/talmorven.6.gz" | head -n 1)
[ "$title" = ".TH TALMORVEN 6 \"$date\" \"talmorven $version\" \"Games\"" ] || fail "the manual starts '$title'"
echo "the package holds a binary that runs, its manual and its licence"
