#!/usr/bin/env bash
# Instructions per drawing under callgrind, for comparing a hot-path change
# before and after: the plain loop (r), the mask loop (f), the bare loop (a),
# the loop with every poll (a') and the whole program over the in-memory
# machine (b). Each kind runs twice, with
# two drawing counts; the difference over the difference cancels start-up.
#
#   bench/callgrind.sh            the five figures
#   bench/callgrind.sh --top      also where the whole program's instructions go, per drawing
set -euo pipefail
cd "$(dirname "$0")/.."

small=100000
large=300000

if ! command -v valgrind >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends valgrind
fi
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
binary=build/release/bench/talmorven_drawings
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for kind in plain mask bare polled whole; do
  for n in $small $large; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$kind.$n" "$binary" "$kind" "$n" \
      >/dev/null 2>"$out/$kind.$n.log" &
  done
done
wait

# Total instructions of one run.
total() { awk '/^summary:/ { print $2 }' "$out/$1.$2"; }

echo "instructions per drawing (callgrind, $small and $large drawings)"
for kind in plain mask bare polled whole; do
  label=$(case $kind in plain) echo "(r)  plain loop";; mask) echo "(f)  mask loop, no polls";;
          bare) echo "(a)  bare loop";; polled) echo "(a') loop with every poll";;
          whole) echo "(b)  whole program, in memory";; esac)
  awk -v l="$label" -v s="$(total "$kind" $small)" -v b="$(total "$kind" $large)" -v ds="$small" -v db="$large" \
    'BEGIN { printf "%-32s %8.1f\n", l, (b - s) / (db - ds) }'
done

if [ "${1:-}" = "--top" ]; then
  echo
  echo "(b) by function, self instructions per drawing over $large drawings"
  callgrind_annotate --threshold=99 "$out/whole.$large" 2>/dev/null |
    sed -e 's/ \[[^]]*\]$//' -e 's/???://' -e 's/talmorven:://g' |
    awk -v n="$large" '/^ *[0-9,]+ / { gsub(",", "", $1); if (++shown <= 15) { $1 = sprintf("%9.1f ", $1 / n); print } }'
fi
