#!/usr/bin/env bash
# Packs the build it runs in into a Debian package, in its own folder, then
# checks it from the outside: its name, what it holds, each entry's mode and
# owner, its control fields, the changelog, that the binary it holds runs,
# that packing again under another umask gives the same bytes, and what
# lintian and hardening-check find; that it installs, runs and purges in a
# private dpkg root. Then it configures, builds and packs the source afresh,
# as another user where it runs as root, under umask 077 and with the
# maintainer from DEBFULLNAME and DEBEMAIL: the same modes and owners, and
# nothing at all from lintian; and which maintainer each source gives.
#   check_package.sh CPACK CPACK_CONFIG OUT_DIR SOURCE_DIR VERSION RELEASE_DATE DEBIAN_FLAGS CMAKE GENERATOR CXX
# DEBIAN_FLAGS is ON when the build uses dpkg-buildflags' hardening flags: only
# then is the binary's hardening checked.
set -euo pipefail
cpack=$1 config=$2 out=$3 source=$4 version=$5 date=$6 debian_flags=$7 cmake=$8 generator=$9 cxx=${10}

fail() { echo "FAIL: $*" >&2; exit 1; }

# A tool the check needs and a plain build may lack: under CI it must be there.
have() {
  command -v "$1" >/dev/null && return 0
  [ "${CI:-}" = true ] && fail "$1 is not installed (CI=true: every check must run)"
  echo "== $1 is not installed: its check is left out"
  return 1
}

name=talmorven_${version}_$(dpkg --print-architecture).deb

# Packs CONFIG into FOLDER under UMASK, through RUNNER if given.
pack() {
  local config=$1 folder=$2 mask=$3
  shift 3
  (umask "$mask" && "$@" "$cpack" --config "$config" -B "$folder") >"$folder.log" 2>&1 || { cat "$folder.log"; fail "cpack failed"; }
  [ -f "$folder/$name" ] || fail "$folder/$name was not built"
}

# Every entry of the package owned by root:root, every folder 0755, the
# binary 0755 and every other file 0644, whoever packed it under any umask.
check_modes() {
  local listing bad
  listing=$(dpkg-deb -c "$1")
  bad=$(awk '$2 != "root/root"' <<<"$listing")
  [ -z "$bad" ] || fail "entries not owned by root/root in $1: $bad"
  bad=$(awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
             ($1 !~ /^d/ && $6 == "./usr/games/talmorven" && $1 != "-rwxr-xr-x") ||
             ($1 !~ /^d/ && $6 != "./usr/games/talmorven" && $1 != "-rw-r--r--")' <<<"$listing")
  [ -z "$bad" ] || fail "entries with the wrong mode in $1: $bad"
  # The archive's own members too, which dpkg-deb makes 100644.
  bad=$(ar tv "$1" | awk '$1 != "rw-r--r--" || $2 != "0/0"')
  [ -z "$bad" ] || fail "archive members with the wrong mode or owner in $1: $bad"
}

rm -rf "$out"
mkdir -p "$out/tmp"
# What the tools write for themselves (lintian's unpacked files) stays here too.
export TMPDIR=$out/tmp
# Packed twice, a second apart and under two umasks: the package holds no time
# of its own making, and no mode from the packager's umask.
pack "$config" "$out/first" 077
sleep 1
pack "$config" "$out/second" 022
deb=$out/first/$name
check_modes "$deb"
cmp "$deb" "$out/second/$name" || fail "two packings of the same build, under umask 077 and 022, differ"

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
gzip -dc "$root/usr/share/man/man6/talmorven.6.gz" | grep -Fxq '.I \%/usr/share/doc/talmorven/copyright' \
  || fail "the manual's FILES does not name /usr/share/doc/talmorven/copyright"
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
  # The build adds -fcf-protection, but "Control flow integrity" reads the
  # property note the linker gives a binary only when every object has it,
  # and the C library's own start files lack it on Debian 12. So that line is
  # checked where dpkg-buildflags itself offers the feature (Debian 13).
  features=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --query-features hardening)
  options=()
  grep -qx 'Feature: branch' <<<"$features" || options+=(--nocfprotection)
  echo "== hardening-check ${options[*]}"
  hardening-check "${options[@]}" "$binary" || fail "hardening-check"
  # What -fcf-protection leaves where the note is missing: an endbr64 at the
  # start of each function that may be reached indirectly (2 without it, from
  # the C library's start files; hundreds with it).
  if [ "$(dpkg --print-architecture)" = amd64 ]; then
    marks=$(objdump -d "$binary" | grep -c endbr64 || true)
    [ "$marks" -gt 100 ] || fail "$marks endbr64 in the binary: built without -fcf-protection"
  fi
fi

# Installed, run and purged in a dpkg root of its own: nothing is left.
echo "== dpkg -i and --purge in a private root"
instdir=$out/dpkg-root admindir=$out/dpkg-admin
mkdir -p "$instdir" "$admindir/info" "$admindir/updates" "$admindir/triggers"
: >"$admindir/status"
dpkg_private=(dpkg --instdir="$instdir" --admindir="$admindir" --log="$out/dpkg.log" --force-not-root
              --force-depends --force-script-chrootless)
"${dpkg_private[@]}" -i "$deb" >"$out/dpkg-install.log" 2>&1 || { cat "$out/dpkg-install.log"; fail "dpkg -i"; }
first=$("$instdir/usr/games/talmorven" --version | head -n 1)
[ "$first" = "talmorven $version" ] || fail "the installed --version printed '$first'"
"${dpkg_private[@]}" --purge talmorven >"$out/dpkg-purge.log" 2>&1 || { cat "$out/dpkg-purge.log"; fail "dpkg --purge"; }
left=$(find "$instdir" -mindepth 1)
[ -z "$left" ] || fail "left after the purge: $left"
echo "installed, ran and purged, with nothing left"

# A fresh build of the source, by another user where this runs as root (the
# package's owners must not be the builder's), under umask 077.
fresh=$out/fresh
mkdir -p "$fresh/home"
as_builder=()
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$source/CMakeLists.txt"; then
  chown -R 65534:65534 "$fresh" "$TMPDIR"
  as_builder=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  echo "== a fresh build as uid 65534"
else
  echo "== a fresh build as uid $(id -u)"
fi
builder() { "${as_builder[@]}" env -u TALMORVEN_MAINTAINER -u DEBEMAIL -u DEBFULLNAME HOME="$fresh/home" "$@"; }
configure=("$cmake" -S "$source" -B "$fresh/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx"
           -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTALMORVEN_DEBIAN_BUILDFLAGS=ON)
(umask 077 && builder "${configure[@]}") >"$fresh/configure.log" 2>&1 || { cat "$fresh/configure.log"; fail "configure"; }
grep -Fq "No maintainer is set, so the Debian package will not pass lintian" "$fresh/configure.log" \
  || { cat "$fresh/configure.log"; fail "configure without a maintainer does not say so"; }
packager="Pat Packager" address=pat@example.org
(umask 077 && builder DEBFULLNAME="$packager" DEBEMAIL="$address" "${configure[@]}") >"$fresh/configure.log" 2>&1 \
  || { cat "$fresh/configure.log"; fail "configure"; }
! grep -Fq "No maintainer is set" "$fresh/configure.log" || fail "configure with DEBFULLNAME and DEBEMAIL finds no maintainer"
(umask 077 && builder "$cmake" --build "$fresh/build" --target talmorven) >"$fresh/build.log" 2>&1 \
  || { cat "$fresh/build.log"; fail "the fresh build"; }
pack "$fresh/build/CPackConfig.cmake" "$fresh/first" 077 builder
pack "$fresh/build/CPackConfig.cmake" "$fresh/second" 022 builder
deb=$fresh/first/$name
check_modes "$deb"
cmp "$deb" "$fresh/second/$name" || fail "two packings of the fresh build, under umask 077 and 022, differ"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$packager <$address>" ] || fail "the Maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/talmorven/changelog.gz | gzip -dc | grep -Fq " -- $packager <$address>  " \
  || fail "the changelog's trailer does not name $packager <$address>"
echo "the fresh build names $packager <$address>, with the same modes and owners"
if have lintian; then
  echo "== lintian --pedantic -I -E $deb"
  findings=$(lintian --pedantic -I -E --allow-root "$deb" 2>&1) || true
  [ -z "$findings" ] || fail "lintian, with a maintainer set: $findings"
fi

# Which maintainer configure takes: environment | options | the contact it gives.
echo "== the maintainer's sources"
while IFS='|' read -r environment options expected; do
  eval "environment=($environment) options=($options)"
  (umask 077 && builder "${environment[@]}" "${configure[@]}" "${options[@]}") >"$fresh/configure.log" 2>&1 \
    || { cat "$fresh/configure.log"; fail "configure"; }
  contact=$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$fresh/build/CPackConfig.cmake")
  [ "$contact" = "$expected" ] || fail "with ${environment[*]} ${options[*]} the maintainer is '$contact', not '$expected'"
done <<'EOF'
DEBEMAIL='Pat Packager <pat@example.org>'||Pat Packager <pat@example.org>
DEBFULLNAME='Pat Packager' DEBEMAIL=pat@example.org|-DTALMORVEN_MAINTAINER='Sam Signer <sam@example.org>'|Sam Signer <sam@example.org>
DEBEMAIL=pat@example.org|-DTALMORVEN_MAINTAINER=|the talmorven developers
DEBFULLNAME='Pat Packager'||the talmorven developers
EOF
echo "TALMORVEN_MAINTAINER, else DEBFULLNAME and DEBEMAIL, else none"
