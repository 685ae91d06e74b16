# Shared by the moji benches (sourced): the moji binary they time and the
# Debian reference pages they lay out.

# MOJI as an absolute path: the binary given, else a release build of this
# tree made in build-bench/.
moji_binary() {
  if [ -z "${MOJI:-}" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null 2>&1
    cmake --build build-bench -j"$(nproc)" --target moji >/dev/null 2>&1
    MOJI=build-bench/bin/moji
  fi
  MOJI=$(cd "$(dirname "$MOJI")" && pwd)/$(basename "$MOJI")
}

# Installs debian-reference-ja when its pages ($1, a folder) are missing.
need_debian_reference() {
  [ -f "$1/ch05.ja.html" ] && return 0
  echo "bench: installing debian-reference-ja" >&2
  apt-get install -y debian-reference-ja >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 && apt-get install -y debian-reference-ja >/dev/null 2>&1; } ||
    { echo "bench: cannot install debian-reference-ja"; exit 1; }
}
