#!/usr/bin/env bash
# Packs the build it runs in into a Debian package, in its own folder, then
# checks it from the outside: its name, what it holds, its control fields, the
# changelog, that the binary it holds runs, that packing again gives the same
# bytes, and what lintian and hardening-check find.
#   check_package.sh CPACK CPACK_CONFIG OUT_DIR SOURCE_DIR VERSION RELEASE_DATE DEBIAN_FLAGS
# DEBIAN_FLAGS is ON when the build uses dpkg-buildflags' hardening flags: only
# then is the binary's hardening checked.
set -euo pipefail
cpack=$1 config=$2 out=$3 source=$4 version=$5 date=$6 debian_flags=$7

fail() { echo "FAIL: $*" >&2; exit 1; }

# A tool the check needs and a plain build may lack: under CI it must be there.
have() {
  command -v "$1" >/dev/null && return 0
  [ "${CI:-}" = true ] && fail "$1 is not installed (CI=true: every check must run)"
  echo "== $1 is not installed: its check is left out"
  return 1
}

rm -rf "$out"
mkdir -p "$out/tmp"
# What the tools write for themselves (lintian's unpacked files) stays here too.
export TMPDIR=$out/tmp
# Packed twice, a second apart: the package holds no time of its own making.
for run in first second; do
  "$cpack" --config "$config" -B "$out/$run" >"$out/$run.log" || { cat "$out/$run.log"; fail "cpack failed"; }
  [ $run = second ] || sleep 1
done
name=talmorven_${version}_$(dpkg --print-architecture).deb
deb=$out/first/$name
[ -f "$deb" ] || fail "$deb was not built"
cmp "$deb" "$out/second/$name" || fail "two packings of the same build differ"

echo "== dpkg-deb -c $deb"
listing=$(dpkg-deb -c "$deb")
echo "$listing"
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort | tr '\n' ' ')
expected="./usr/games/talmorven ./usr/share/doc/talmorven/changelog.gz ./usr/share/doc/talmorven/copyright ./usr/share/man/man6/talmorven.6.gz "
[ "$files" = "$expected" ] || fail "the package holds '$files', not '$expected'"

echo "== dpkg-deb -I $deb"
dpkg-deb -I "$deb"
# dpkg-shlibdeps names the libraries the binary is linked with.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for library in libc6 libstdc++6 libtinfo6; do
  grep -Fqx "$library" <<<"$names" || fail "Depends: '$depends' lacks $library"
done
# Of ncurses the program uses the terminfo functions alone.
! grep -Fqx libncursesw6 <<<"$names" || fail "Depends: '$depends' names libncursesw6"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no description paragraph"
maintainer=$(dpkg-deb -f "$deb" Maintainer)

root=$out/root
dpkg-deb -x "$deb" "$root"
binary=$root/usr/games/talmorven
first=$("$binary" --version | head -n 1)
[ "$first" = "talmorven $version" ] || fail "--version printed '$first'"
! readelf -S "$binary" | grep -Eq '\.(symtab|debug_|comment)' || fail "the binary is not stripped of its symbols and .comment"
cmp "$root/usr/share/doc/talmorven/copyright" "$source/LICENSE" || fail "the copyright file is not LICENSE"
title=$(gzip -dc "$root/usr/share/man/man6/talmorven.6.gz" | head -n 1)
[ "$title" = ".TH TALMORVEN 6 \"$date\" \"talmorven $version\" \"Games\"" ] || fail "the manual starts '$title'"
changelog=$(gzip -dc "$root/usr/share/doc/talmorven/changelog.gz")
[ "$(head -n 1 <<<"$changelog")" = "talmorven ($version) unstable; urgency=medium" ] || fail "the changelog starts '$(head -n 1 <<<"$changelog")'"
grep -Fxq " -- $maintainer  $(LC_ALL=C date -u -d "$date" '+%a, %d %b %Y %H:%M:%S %z')" <<<"$changelog" \
  || fail "the changelog's first trailer is not by '$maintainer' on $date"
echo "the package holds a binary that runs, its manual, its changelog and its licence"

if have lintian; then
  echo "== lintian --pedantic $deb"
  findings=$(lintian --pedantic --display-info --allow-root "$deb" 2>&1) || true
  echo "$findings"
  # Errors and warnings; without a maintainer's address, only the two that say so.
  serious=$(grep -E '^[EW]: ' <<<"$findings" || true)
  if ! grep -Eq '<[^@>]+@[^>]+>' <<<"$maintainer"; then
    serious=$(grep -Ev ': (malformed-contact|syntax-error-in-debian-changelog "badly formatted trailer line"|syntax-error-in-debian-changelog "found eof where expected more change data or trailer") ' <<<"$serious" || true)
  fi
  [ -z "$serious" ] || fail "lintian: $serious"
  ! grep -q 'binary-has-unneeded-section' <<<"$findings" || fail "lintian finds an unneeded section"
  [ "$debian_flags" != ON ] || ! grep -q 'hardening-no-' <<<"$findings" || fail "lintian finds hardening missing"
fi

if [ "$debian_flags" != ON ]; then
  echo "== this build does not use dpkg-buildflags (TALMORVEN_DEBIAN_BUILDFLAGS): its hardening is not checked"
elif have hardening-check; then
  # Each line is checked where dpkg-buildflags offers the feature it checks.
  features=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --query-features hardening)
  options=()
  grep -qx 'Feature: branch' <<<"$features" || options+=(--nocfprotection)
  echo "== hardening-check ${options[*]}"
  hardening-check "${options[@]}" "$binary" || fail "hardening-check"
fi
