// Whether the work directory's disk is full: the steps that write there
// through a child (the link extractor, the converter, the command
// processor's copy) only fail with a status, so the disk is asked.
#pragma once
#include <cstdint>

// True when the disk of the work directory has less room than a file of
// needed bytes takes (with its last block): a step whose output is at
// least that large failed for lack of room. False when the host cannot
// tell.
bool workDiskLacks(uint64_t needed);
// The bytes of the file at path, 0 when it cannot be opened.
uint64_t fileBytes(const char* path);
