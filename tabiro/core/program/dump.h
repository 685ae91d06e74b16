// A run that writes one page out instead of showing it: -dump writes the
// page as the browser lays it out (the link extractor, then the converter,
// at the dump's width) and the list of its links, -source the body as it
// came. The page is had by the browser's own retrieval and prepared by its
// own finishPage; the run needs no terminal and no keyboard, starts no
// cache program, asks the user nothing and leaves no work file behind.
// The page comes from dump_input, goes out through dump_output.
#pragma once

struct StartOptions;

enum DumpStatus {
  kDumpWritten = 0,  // a page came (a 404 is a page) and was written
  kDumpFailed = 1,   // no response, data that is no text, a write that failed
};

// The rest of the run after the command line: start-up, the page, the
// end. The exit status: a DumpStatus, or a definition file's.
int runDump(const StartOptions* options);
