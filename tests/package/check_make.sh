#!/usr/bin/env bash
# The Makefile's install targets as a packager uses them, in a build folder
# and a DESTDIR of this test's own: install and uninstall with GNU's
# directory names, PREFIX as their alias, a games folder, install-strip, no
# configure unless a directory changed, and an install by root after
# another user's build that builds nothing and leaves only its list.
#   check_make.sh MAKE SOURCE_DIR OUT_DIR VERSION
set -euo pipefail
make=$1 source=$2 out=$3 version=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/tmp"
export TMPDIR=$out/tmp
# Run from `make test`, the outer make's flags and job server are not this one's.
unset MAKEFLAGS MFLAGS MAKELEVEL
build=$out/binary
run_make() { "$make" --no-print-directory -C "$source" BINARY_DIR="$build" "$@"; }

# The files under a folder, one a line, sorted.
files_under() { (cd "$1" && find . -type f | sed 's|^\.||' | sort); }

# Built by another user where this runs as root, as before a `sudo make install`.
as_builder=()
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$source/CMakeLists.txt"; then
  as_builder=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$out/tmp")
  chown 65534:65534 "$out" "$out/tmp"
fi
"${as_builder[@]}" "$make" --no-print-directory -C "$source" BINARY_DIR="$build" prefix=/opt/talmorven >"$out/build.log" 2>&1 \
  || { cat "$out/build.log"; fail "make"; }

echo "== make install prefix=/opt/talmorven DESTDIR=$out/stage"
stage=$out/stage
run_make install prefix=/opt/talmorven DESTDIR="$stage" >"$out/install.log" 2>&1 || { cat "$out/install.log"; fail "make install"; }
cat "$out/install.log"
! grep -q 'cmake --preset' "$out/install.log" || fail "make install configured again, though no directory changed"
grep -q 'ninja: no work to do' "$out/install.log" || fail "make install built something after make"
if [ ${#as_builder[@]} -gt 0 ]; then
  owned=$(find "$build" -user 0 ! -path "$build/install_manifest.txt")
  [ -z "$owned" ] || fail "root's install left in the build folder: $owned"
fi
expected="/opt/talmorven/bin/talmorven
/opt/talmorven/share/doc/talmorven/changelog.gz
/opt/talmorven/share/doc/talmorven/copyright
/opt/talmorven/share/man/man6/talmorven.6.gz"
[ "$(files_under "$stage")" = "$expected" ] || fail "installed: $(files_under "$stage")"
[ "$(sort "$build/install_manifest.txt")" = "$expected" ] || fail "the install's list: $(cat "$build/install_manifest.txt")"
first=$("$stage/opt/talmorven/bin/talmorven" --version | head -n 1)
[ "$first" = "talmorven $version" ] || fail "the installed --version printed '$first'"
readelf -S "$stage/opt/talmorven/bin/talmorven" | grep -q '\.symtab' || fail "the plain install is stripped already"
gzip -dc "$stage/opt/talmorven/share/man/man6/talmorven.6.gz" | grep -Fxq '.I \%/opt/talmorven/share/doc/talmorven/copyright' \
  || fail "the manual's FILES does not name /opt/talmorven/share/doc/talmorven/copyright"

echo "== make uninstall DESTDIR=$stage"
run_make uninstall DESTDIR="$stage"
left=$(find "$stage" -type f -o -name '*talmorven*' ! -path "$stage/opt/talmorven")
[ -z "$left" ] || fail "left after uninstall: $left"

echo "== make install-strip PREFIX=/usr bindir=/usr/games DESTDIR=$out/games"
games=$out/games
run_make install-strip PREFIX=/usr bindir=/usr/games DESTDIR="$games" >"$out/install-strip.log" 2>&1 \
  || { cat "$out/install-strip.log"; fail "make install-strip"; }
grep -q 'cmake --preset' "$out/install-strip.log" || fail "new directories, but no new configure"
expected="/usr/games/talmorven
/usr/share/doc/talmorven/changelog.gz
/usr/share/doc/talmorven/copyright
/usr/share/man/man6/talmorven.6.gz"
[ "$(files_under "$games")" = "$expected" ] || fail "installed: $(files_under "$games")"
! readelf -S "$games/usr/games/talmorven" | grep -Eq '\.(symtab|debug_)' || fail "install-strip left the symbols in"
"$games/usr/games/talmorven" --version >/dev/null || fail "the stripped binary does not run"
run_make uninstall DESTDIR="$games" >/dev/null
[ -z "$(find "$games" -type f)" ] || fail "left after uninstall: $(find "$games" -type f)"

[ "$(run_make -n check)" = "$(run_make -n test)" ] || fail "make check is not make test"
echo "install, install-strip and uninstall hold"
