// Pages through the cache program: a look-up made a document, a page
// stored with the response it came with.
#pragma once

struct Document;

// The cached page as a document, a message document when no work file is
// free, or null when the cache has nothing (or its body cannot be
// copied: the page is fetched instead).
Document* lookUpCache(const char* url);
// A fetched page goes with the status line and headers it came with, so a
// look-up gives back what the server said; any other page with a response
// file made here.
void storeInCache(const Document* doc);
