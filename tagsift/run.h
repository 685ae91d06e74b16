// One run of the link extractor: settings, load, outputs, scan. Returns the
// exit status, 0 after a successful run and 255 on every failure.
#pragma once

constexpr int kTagsiftFailure = 255;

int runTagsift(int argc, char** argv);
