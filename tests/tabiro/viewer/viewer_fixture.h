// A private scratch directory per viewer test, removed with its files.
#pragma once
#include "support/scratch_dir.h"

struct ViewerScratch : ScratchDir {
  ViewerScratch() : ScratchDir("tbview") {}
};
