#!/usr/bin/env bash
# Text documents, first page and conversion:
#  - a 100 MB Shift_JIS text: tabiro's first page (the converter only looks
#    at its first megabyte and says it is Shift_JIS; the body is paged as it
#    is) against less on the same file;
#  - a 100 MB UTF-8 text: moji's plain-text mode (/T) converting it to
#    Shift_JIS against iconv -f UTF-8 -t CP932 of the same file (the floor),
#    and tabiro's first page of it (the conversion included) against less.
# Alternating run by run, with the harness's floor (bench/floor.sh: the tmux
# start and the polling for a first screen, on a program that shows its
# first line at once) taking its turn too; medians with min-max and the
# median of the pair ratios, and the first pages again above the floor.
# Builds release programs in build-text-rel; needs tmux, less, iconv.
#   SIZE_MB=100  RUNS=5  bench/text.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/floor.sh
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}

for tool in tmux less iconv python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done
cmake -S . -B build-text-rel -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
cmake --build build-text-rel -j"${JOBS:-6}" --target tabiro tbcmd moji dist_files >/dev/null
bin=$PWD/build-text-rel/bin

work=$(mktemp -d)
socket="text-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The bench texts, in Shift_JIS and UTF-8.
python3 bench/bench_texts.py "$size_mb" "$work"

now() { date +%s%N; }
# Milliseconds from $1 (ns) until the window shows $2.
wait_for() {
  local start=$1 marker=$2 screen
  for _ in $(seq 1 20000); do
    screen=$(tmux -L "$socket" capture-pane -p -t bench 2>/dev/null) || { echo "exited"; return; }
    if grep -q "$marker" <<<"$screen"; then ms_since "$start"; return; fi
    sleep 0.005
  done
  echo "timeout"
}
first_page() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  local t0; t0=$(now)
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "exec env LANG=C.UTF-8 TMPDIR=$work PATH=$bin:/usr/bin:/bin TABIRO_AMBIGUOUS_WIDTH=2 $*"
  wait_for "$t0" "FIRST LINE"
  tmux -L "$socket" kill-server 2>/dev/null || true
}
convert_ms() {  # the command's wall time in ms
  local t0; t0=$(now)
  "$@" >/dev/null 2>&1 || true
  ms_since "$t0"
}

spread() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g (%g-%g)", m, v[1], v[NR] }'
}
ratio() {  # median of the ratios of two files' lines
  paste -d' ' "$1" "$2" | awk '$2 > 0 { print $1 / $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "?"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2fx", m }'
}

mkdir -p "$work/conv"
cp "$work/utf8.txt" "$work/conv/utf8.txt"
for f in sjis_tabiro sjis_less utf8_moji utf8_iconv utf8_tabiro utf8_less floor; do : >"$work/$f"; done
for _ in $(seq 1 "$runs"); do
  first_page "$FLOOR_PROGRAM 'FIRST LINE'" >>"$work/floor"
  first_page "$bin/tabiro file://$work/sjis.txt" >>"$work/sjis_tabiro"
  first_page "less -f $work/sjis.txt" >>"$work/sjis_less"
  convert_ms "$bin/moji" /T "$work/conv/utf8.txt" >>"$work/utf8_moji"
  convert_ms sh -c "iconv -c -f UTF-8 -t CP932 $work/utf8.txt > $work/conv/iconv.out" >>"$work/utf8_iconv"
  first_page "$bin/tabiro file://$work/utf8.txt" >>"$work/utf8_tabiro"
  first_page "less -f $work/utf8.txt" >>"$work/utf8_less"
done

echo "text bench: ${size_mb} MB texts, $runs alternating runs, 80x25 tmux; median (min-max) ms"
printf '%-44s %20s %20s %8s\n' "" ours peer ratio
printf '%-44s %20s %20s %8s\n' "Shift_JIS first page: tabiro / less" \
  "$(spread <"$work/sjis_tabiro")" "$(spread <"$work/sjis_less")" "$(ratio "$work/sjis_tabiro" "$work/sjis_less")"
printf '%-44s %20s %20s %8s\n' "UTF-8 conversion: moji /T / iconv" \
  "$(spread <"$work/utf8_moji")" "$(spread <"$work/utf8_iconv")" "$(ratio "$work/utf8_moji" "$work/utf8_iconv")"
printf '%-44s %20s %20s %8s\n' "UTF-8 first page: tabiro / iconv alone" \
  "$(spread <"$work/utf8_tabiro")" "$(spread <"$work/utf8_iconv")" "$(ratio "$work/utf8_tabiro" "$work/utf8_iconv")"
printf '%-44s %20s %20s %8s\n' "UTF-8 first page: tabiro / less" \
  "$(spread <"$work/utf8_tabiro")" "$(spread <"$work/utf8_less")" "$(ratio "$work/utf8_tabiro" "$work/utf8_less")"
floor=$(floor_median "$work/floor")
printf '%-44s %20s\n' "the harness's floor (tmux start, first screen)" "$(spread <"$work/floor")"
echo "first pages above the floor (each run less the floor's median):"
printf '%-44s %20s %20s %8s\n' "Shift_JIS first page: tabiro / less" \
  "$(above_floor "$work/sjis_tabiro" 1 "$floor")" "$(above_floor "$work/sjis_less" 1 "$floor")" \
  "$(ratio_above_floor "$work/sjis_tabiro" "$work/sjis_less" 1 "$floor")"
printf '%-44s %20s %20s %8s\n' "UTF-8 first page: tabiro / less" \
  "$(above_floor "$work/utf8_tabiro" 1 "$floor")" "$(above_floor "$work/utf8_less" 1 "$floor")" \
  "$(ratio_above_floor "$work/utf8_tabiro" "$work/utf8_less" 1 "$floor")"
echo "goals: Shift_JIS first page within 250 ms; UTF-8 conversion within 2x of iconv"
