// Pages read from this machine: a local file or directory (file:) and a
// saved response (ngres:). A local file is read where it lies; a saved
// response is copied to a work file first.
#pragma once

struct Document;

// Never null: the page, or a message document on any failure.
Document* readLocalFile(const char* url);
Document* readSavedResponse(const char* url);
