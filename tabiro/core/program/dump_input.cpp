// Standard input copied to a work file and read as a response, or the
// start URL retrieved as any page is.
#include "tabiro/core/program/dump_input.h"

#include "common/url_forms.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/retrieval.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/program/command_line.h"
#include "tabiro/core/program/dump_output.h"

namespace {

// Standard input into a fresh work file: the body of the page "-".
bool readStandardInput(char* body) {
  const char* path = uniqueWorkPath();
  if (path == nullptr) return say(kDumpFailedText, messageDocumentText(kMessageNoWorkFile));
  // The path goes into the caller's array of kPathField bytes, because pageFromStandardInput needs
  // it again to read the body or delete it.
  boundedCopy(body, kPathField, path);
  int out = hostCreate(body);
  if (out < 0) return say(kDumpFailedText, messageDocumentText(kMessageNoWorkFile));
  char* block = static_cast<char*>(hostAlloc(kCopyBlock));
  long n = 0;
  // Without a block the loop is skipped, and the cleanup below still closes and deletes the new
  // file.
  bool written = block != nullptr;
  while (written && (n = hostRead(0, block, kCopyBlock)) > 0) written = hostWrite(out, block, size_t(n)) == n;
  // Taken before hostFree and hostClose, which could change the last error that the read left.
  int error = hostLastError();
  hostFree(block);
  hostClose(out);
  // Only n == 0 is the end of input, so empty input succeeds with an empty file; a failed read
  // leaves n negative, a short write leaves it positive with written false.
  if (block && written && n == 0) return true;
  hostDelete(body);
  if (!block) return say(kDumpFailedText, messageDocumentText(kMessageNoMemory));
  return written ? say(kStdinUnreadableText, errorReasonText(error))
                 : say(kDumpFailedText, messageDocumentText(kMessageNoWorkFile));
}

}  // namespace

Document* pageFromStandardInput() {
  char body[kPathField];
  if (!readStandardInput(body)) return nullptr;
  char* here = startUrlFrom(".");
  Document* doc = here ? readResponse(here, body, nullptr) : nullptr;
  hostFree(here);
  // With no document to use the body file, it is deleted here so that none stays behind.
  if (doc == nullptr) {
    hostDelete(body);
    say(kDumpFailedText, messageDocumentText(kMessageNoMemory));
  }
  return doc;
}

Document* pageFromStartUrl(const StartOptions* o) {
  char* start = buildStartUrl(o, homeUrl());
  char* url = start ? urlWithoutFragment(start) : nullptr;
  HistoryItem* item = url ? makeHistoryItem(url, nullptr) : nullptr;
  // A null from any earlier step passes down the chain to doc, so one message covers them all.
  Document* doc = item ? retrieveItem(item, 0) : nullptr;
  releaseHistoryItem(item);
  hostFree(url);
  hostFree(start);
  if (doc == nullptr) say(kDumpFailedText, messageDocumentText(kMessageNoMemory));
  return doc;
}
