# The tmux harness's own floor, for the bash benches that time a program in
# a tmux pane by polling capture-pane (sourced). A bench runs FLOOR_PROGRAM
# (bench/floor_program.sh: its first text at once, then an answer to each
# key at once) through its own timing, one run a round beside the programs
# it compares, so the floor holds what that timing costs: the tmux start
# and the polling for a first screen, a key's round trip for a keypress.
# The figures above the floor are each run less the floor runs' median; the
# ratios above it are the medians of the rounds' pairs, so taken.
FLOOR_PROGRAM="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/floor_program.sh"

# The median of column $2 (default 1) of file $1.
floor_median() {
  cut -d' ' -f"${2:-1}" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# "median (min-max)" of column $2 of file $1, each run less $3.
above_floor() {
  cut -d' ' -f"$2" "$1" | awk -v f="$3" '{ print $1 - f }' | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g (%g-%g)", m, v[1], v[NR] }'
}

# The median of the rounds' ratios of column $3 of files $1 and $2, each
# run of the first less $4 and each of the second less $5 (default $4: a
# peer timed outside tmux has no floor to take out); rounds where the
# second is not above its floor are left out.
ratio_above_floor() {
  paste -d' ' <(cut -d' ' -f"$3" "$1") <(cut -d' ' -f"$3" "$2") |
    awk -v f="$4" -v g="${5:-$4}" '$2 - g > 0 { print ($1 - f) / ($2 - g) }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2fx", m }'
}

# Milliseconds since $1 (nanoseconds, date +%s%N), to a tenth: a floor of
# a few milliseconds needs finer steps than whole ones.
ms_since() {
  local tenths=$(( ($(date +%s%N) - $1) / 100000 ))
  printf '%d.%d\n' $((tenths / 10)) $((tenths % 10))
}
