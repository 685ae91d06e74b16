// moji: lays out the marked page as text (see moji.h).
#include "companions/moji/moji.h"

int main(int argc, char** argv) { return runMoji(argc, argv); }
