#!/usr/bin/env bash
# The pager on a large Shift_JIS text file against less: time from start to
# the first page on screen, time from the Bottom key to the last page on
# screen, and tabiro's peak memory (VmHWM) beside the file size. Both run
# in the same tmux window of 80 x 25, read with capture-pane every few ms,
# alternating run by run; medians with min-max and the ratio of the pairs.
# tabiro's road includes copying the file into its work directory. A third
# program, the harness's floor (bench/floor.sh), takes its turn each round:
# its first screen and its answer to the key cost the tmux start and a key's
# round trip, and the rows above the floor take them out. Builds a release
# tabiro in build-pager-rel; needs tmux and less (less -f: no question about
# binary bytes).
#   SIZE_MB=100  RUNS=5  bench/pager.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/floor.sh
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}

for tool in tmux less python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done
cmake -S . -B build-pager-rel -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
cmake --build build-pager-rel -j"$(nproc)" --target tabiro tbcmd dist_files >/dev/null 2>&1 ||
  cmake --build build-pager-rel -j"$(nproc)" --target tabiro tbcmd >/dev/null
tabiro=$PWD/build-pager-rel/bin/tabiro

work=$(mktemp -d)
socket="pager-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
text=$work/big.txt

# Lines of Japanese and ASCII up to 78 columns; markers on the first and
# the last line.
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
# Milliseconds from $1 (ns) until the window shows $2.
wait_for() {
  local start=$1 marker=$2
  local screen
  for _ in $(seq 1 12000); do
    screen=$(tmux -L "$socket" capture-pane -p -t bench 2>/dev/null) || { echo "exited"; return; }
    if grep -q "$marker" <<<"$screen"; then
      ms_since "$start"
      return
    fi
    sleep 0.005
  done
  echo "timeout"
}

# One run of a program: first page, then Bottom. Prints "first bottom peakKB".
run_one() {
  local bottom_key=$1; shift
  tmux -L "$socket" kill-server 2>/dev/null || true
  local t0; t0=$(now)
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "exec env LANG=C.UTF-8 TMPDIR=$work TABIRO_AMBIGUOUS_WIDTH=2 $*"
  local first; first=$(wait_for "$t0" "FIRST LINE")
  local t1; t1=$(now)
  tmux -L "$socket" send-keys -t bench "$bottom_key"
  local last; last=$(wait_for "$t1" "LAST LINE")
  local pid; pid=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
  local peak; peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
  tmux -L "$socket" kill-server 2>/dev/null || true
  echo "$first $last $peak"
}

# "median (min-max)" of a column of numbers.
spread() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g (%g-%g)", m, v[1], v[NR] }'
}
# The median of the ratios of paired columns $1 and $2 of two files.
pair_ratio() {
  paste -d' ' <(cut -d' ' -f"$3" "$1") <(cut -d' ' -f"$3" "$2") |
    awk '$2 > 0 { print $1 / $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "?"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2fx", m }'
}

: >"$work/tabiro.runs"
: >"$work/less.runs"
: >"$work/floor.runs"
for _ in $(seq 1 "$runs"); do  # the three alternate run by run
  run_one G "$tabiro file://$text" >>"$work/tabiro.runs"
  run_one G "less -f $text" >>"$work/less.runs"
  run_one G "$FLOOR_PROGRAM 'FIRST LINE' 'LAST LINE'" >>"$work/floor.runs"
done

echo "pager bench: $(( bytes / 1000000 )) MB Shift_JIS text, $runs alternating runs, 80x25 tmux"
echo "median (min-max); ratio = median of tabiro/less pairs"
printf '%-8s %22s %22s %26s\n' program "first page ms" "Bottom ms" "peak memory KB"
for prog in tabiro less; do
  printf '%-8s %22s %22s %26s\n' "$prog" "$(cut -d' ' -f1 "$work/$prog.runs" | spread)" \
    "$(cut -d' ' -f2 "$work/$prog.runs" | spread)" "$(cut -d' ' -f3 "$work/$prog.runs" | spread)"
done
printf '%-8s %22s %22s %26s\n' ratio "$(pair_ratio "$work/tabiro.runs" "$work/less.runs" 1)" \
  "$(pair_ratio "$work/tabiro.runs" "$work/less.runs" 2)" \
  "$(pair_ratio "$work/tabiro.runs" "$work/less.runs" 3)"
first_floor=$(floor_median "$work/floor.runs" 1)
key_floor=$(floor_median "$work/floor.runs" 2)
printf '%-8s %22s %22s\n' floor "$(cut -d' ' -f1 "$work/floor.runs" | spread)" \
  "$(cut -d' ' -f2 "$work/floor.runs" | spread)"
echo "above the floor (the tmux start for the first page, a key's round trip for Bottom):"
for prog in tabiro less; do
  printf '%-8s %22s %22s\n' "$prog" "$(above_floor "$work/$prog.runs" 1 "$first_floor")" \
    "$(above_floor "$work/$prog.runs" 2 "$key_floor")"
done
printf '%-8s %22s %22s\n' ratio \
  "$(ratio_above_floor "$work/tabiro.runs" "$work/less.runs" 1 "$first_floor")" \
  "$(ratio_above_floor "$work/tabiro.runs" "$work/less.runs" 2 "$key_floor")"
echo "file size: $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MB;" \
  "targets: first page <= 100 ms, Bottom about one page drawn, peak independent of the file size"
