#!/usr/bin/env bash
# The program of the tmux benches' floor: it shows its first text at once,
# then answers each key at once with the second text and the key's number
# ("KEY TEXT 1", "KEY TEXT 2", ...), so a bench timing it through its own
# harness measures the harness alone (tmux start, a key's round trip).
#   floor_program.sh [FIRST_TEXT [KEY_TEXT]]
printf '%s\r\n' "${1:-FIRST LINE}"
n=0
while IFS= read -rsn1 _; do
  n=$((n + 1))
  printf '%s %d\r\n' "${2:-FLOOR KEY}" "$n"
done
