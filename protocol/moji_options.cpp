// moji's option letters.
#include "protocol/moji_options.h"

#include <cstdio>

// One table serves both directions, a letter looked up to its row and an option spelled out as a
// word, so the two agree on every letter.
constexpr MojiOptionRow kMojiOptions[] = {
    {kMojiOutputCode, 'O', kMojiNumber}, {kMojiRuling, 'G', kMojiNumber},
    {kMojiQuiet, 'Q', kMojiNumber},      {kMojiWidth, 'W', kMojiNumber},
    {kMojiAnchors, 'A', kMojiBare},      {kMojiForms, 'F', kMojiBare},
    {kMojiBase, 'B', kMojiRest},         {kMojiBaseFile, 'U', kMojiRest},
    {kMojiEdits, 'V', kMojiRest},
    {kMojiText, 'T', kMojiBare},         {kMojiDeclared, 'C', kMojiWord},
    {kMojiHelp, '?', kMojiBare},         {kMojiHelp, 'H', kMojiBare},
    {kMojiAmbiguous, 'M', kMojiNumber},  {kMojiAttributes, 'S', kMojiBare},
    {kMojiUnpack, 'Z', kMojiRest},
};
constexpr size_t kMojiOptionRows = sizeof kMojiOptions / sizeof kMojiOptions[0];

// The match is exact, so a lower-case 'w' finds no row and gives null.
const MojiOptionRow* mojiOptionFor(char letter) {
  for (const MojiOptionRow& row : kMojiOptions)
    if (row.letter == letter) return &row;
  return nullptr;
}

int mojiOptionWord(MojiOption option, const char* value, char* out, size_t size) {
  for (const MojiOptionRow& row : kMojiOptions) {
    // The first row of an option wins: kMojiHelp has two and is spelled "/?", not "/H".
    if (row.option != option) continue;
    int n = snprintf(out, size, "/%c%s", row.letter, value ? value : "");
    // snprintf returns the full length even when it cuts: "/W80" gives 4 and needs a size of 5 for
    // its NUL.
    return n < 0 || size_t(n) >= size ? -1 : n;
  }
  return -1;
}
