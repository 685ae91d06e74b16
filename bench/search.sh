#!/usr/bin/env bash
# A search that finds nothing over a large Shift_JIS text, against grep -c
# of the same file. tabiro: the file open in an 80 x 25 tmux window, "/",
# a word that is not in the text, then the time from RETURN until
# "見つかりません" is on screen (read with capture-pane every few ms, so
# the figure includes the screen's round trip). grep: the wall time of
# "grep -c WORD FILE" on the file in the page cache. The two alternate run
# by run, each run with a word of its own, and so does the harness's floor
# (bench/floor.sh): a key's round trip through tmux to a program in a
# second window that answers at once; tabiro's row above the floor takes it
# out. Builds a release tabiro in build-search-rel; needs tmux and grep.
#   SIZE_MB=100  RUNS=7  bench/search.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/floor.sh
size_mb=${SIZE_MB:-100}
runs=${RUNS:-7}

for tool in tmux grep python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done
cmake -S . -B build-search-rel -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
cmake --build build-search-rel -j6 --target tabiro tbcmd dist_files >/dev/null 2>&1 ||
  cmake --build build-search-rel -j6 --target tabiro tbcmd >/dev/null
tabiro=$PWD/build-search-rel/bin/tabiro

work=$(mktemp -d)
socket="search-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
text=$work/big.txt

# Lines of Japanese and ASCII up to 78 columns, as bench/pager.sh makes them.
python3 - "$size_mb" "$text" <<'PY'
import sys
mb, path = int(sys.argv[1]), sys.argv[2]
jp = "日本語の文章が続きます。表と図も含みます。".encode("cp932")
lines = [b"%07d " % i + jp[: 20 + (i % 13) * 2] + b" text and more text here" for i in range(1000)]
block = b"\r\n".join(lines) + b"\r\n"
target = mb * 1000 * 1000
with open(path, "wb") as f:
    f.write(b"FIRST LINE of the bench text\r\n")
    written = 0
    while written < target:
        f.write(block)
        written += len(block)
    f.write(b"LAST LINE of the bench text\r\n")
PY
bytes=$(stat -c %s "$text")

now() { date +%s%N; }
window=bench  # the window wait_for reads
screen() { tmux -L "$socket" capture-pane -p -t "$window" 2>/dev/null; }
# Waits until the window shows $1; prints the milliseconds since $2 (ns).
wait_for() {
  local marker=$1 start=${2:-$(now)}
  for _ in $(seq 1 20000); do
    if screen | grep -q "$marker"; then
      ms_since "$start"
      return
    fi
    sleep 0.003
  done
  echo "bench: $marker never showed" >&2
  exit 1
}

tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
  "exec env LANG=C.UTF-8 TMPDIR=$work TABIRO_AMBIGUOUS_WIDTH=2 $tabiro file://$text"
wait_for "FIRST LINE" >/dev/null
tmux -L "$socket" new-window -d -n floor "$FLOOR_PROGRAM 'FLOOR READY' 'FLOOR KEY'"
window=floor wait_for "FLOOR READY" >/dev/null
cat "$text" >/dev/null  # grep reads it from the page cache too

: >"$work/tabiro.runs"
: >"$work/grep.runs"
: >"$work/floor.runs"
for i in $(seq 1 "$runs"); do
  word="zebrafish$i"
  tmux -L "$socket" send-keys -t bench /
  wait_for "検索>" >/dev/null
  tmux -L "$socket" send-keys -t bench -l "$word"
  t0=$(now)
  tmux -L "$socket" send-keys -t bench Enter
  wait_for "見つかりません: $word" "$t0" >>"$work/tabiro.runs"
  t0=$(now)
  count=$(grep -c "$word" "$text" || true)
  ms_since "$t0" >>"$work/grep.runs"
  [ "$count" = 0 ] || { echo "bench: grep found $word" >&2; exit 1; }
  t0=$(now)
  tmux -L "$socket" send-keys -t floor Enter
  window=floor wait_for "FLOOR KEY $i\b" "$t0" >>"$work/floor.runs"
done

median() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g (%g-%g)", m, v[1], v[NR] }'
}
ratio() {
  paste -d' ' "$work/tabiro.runs" "$work/grep.runs" | awk '$2 > 0 { print $1 / $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "?"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2fx", m }'
}
echo "search bench: $(( bytes / 1000000 )) MB Shift_JIS text, a word not in it, $runs alternating runs"
echo "median (min-max) ms; ratio = median of the tabiro/grep pairs"
printf '%-22s %s\n' "tabiro / and RETURN" "$(median <"$work/tabiro.runs")"
printf '%-22s %s\n' "grep -c" "$(median <"$work/grep.runs")"
printf '%-22s %s\n' "ratio" "$(ratio)"
floor=$(floor_median "$work/floor.runs")
printf '%-22s %s\n' "floor (a key's trip)" "$(median <"$work/floor.runs")"
printf '%-22s %s\n' "tabiro above the floor" "$(above_floor "$work/tabiro.runs" 1 "$floor")"
printf '%-22s %s\n' "ratio above the floor" \
  "$(ratio_above_floor "$work/tabiro.runs" "$work/grep.runs" 1 "$floor" 0)"
echo "goal: within 2x of grep -c"
