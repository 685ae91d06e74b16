// The dump's output: files copied to standard output (in the locale's
// code, the standard streams' filters see to that), the link list as URLs,
// a message document's text said as one reason on standard error.
#include "tabiro/core/program/dump_output.h"

#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/document_types.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/program/command_line.h"

namespace {

// A message as one reason: its first line after "tabiro: ", every other
// line that says anything indented under it.
void sayMessage(const char* message) {
  TextBuilder b;
  bool first = true;
  for (const char* p = message ? message : ""; *p;) {
    size_t n = strcspn(p, "\r\n");
    if (n > 0) {
      if (!first) builderPutText(&b, "\n  ");
      builderPut(&b, p, n);
      first = false;
    }
    p += n;
    p += strspn(p, "\r\n");
  }
  char* text = builderTake(&b);
  say(kDumpFailedText, text ? text : "");
  hostFree(text);
}

bool sayWriteFailure() { return say(kDumpWriteFailedText, errorReasonText(hostLastError())); }

// Copies the file at path to standard output: through its text stream, or
// (raw) byte for byte past every filter, as the body came.
bool writeFile(const char* path, bool raw) {
  int in = hostOpen(path, kOpenRead);
  if (in < 0) return say(kDumpFailedText, messageDocumentText(kMessageNoWorkFile));
  char* block = static_cast<char*>(hostAlloc(kCopyBlock));
  bool ok = block != nullptr;
  long n = 0;
  while (ok && (n = hostRead(in, block, kCopyBlock)) > 0)
    ok = raw ? hostWrite(1, block, size_t(n)) == n : textWrite(textStdout(), block, size_t(n)) >= 0;
  hostFree(block);
  hostClose(in);
  if (!block) return say(kDumpFailedText, messageDocumentText(kMessageNoMemory));
  if (!ok || n < 0 || textFlush(textStdout()) != 0) return sayWriteFailure();
  return true;
}

// One line of a list, without its line end; null at the end of the list.
char* nextLine(TextStream* in) {
  size_t length = 0;
  return in ? textReadLine(in, &length) : nullptr;
}

// The links after the page, a line each as the page marks them ("#0 URL").
bool writeLinks(const Page& page) {
  TextStream* links = page.linkListPath && *page.linkListPath ? textOpenOwnFile(page.linkListPath) : nullptr;
  TextStream* fragments =
      page.fragmentListPath && *page.fragmentListPath ? textOpenOwnFile(page.fragmentListPath) : nullptr;
  TextStream* out = textStdout();
  bool ok = true;
  long n = 0;
  while (char* line = nextLine(links)) {
    char* fragment = nextLine(fragments);
    char* link = dumpedLink(line, fragment);
    if (n == 0) textPrintf(out, "\n%s", tabiroText(kDumpLinksText));
    if (link) textPrintf(out, "#%ld %s\n", n, link);
    ok = link != nullptr && ok;
    ++n;
    hostFree(link);
    free(fragment);
    free(line);
  }
  textClose(links);
  textClose(fragments);
  if (!ok) return say(kDumpFailedText, messageDocumentText(kMessageNoMemory));
  return textFlush(out) == 0 || sayWriteFailure();
}

// The page as the browser shows it; data that is no text is named as the
// user gave it (name).
bool writeLaidOut(Document* doc, const char* name, bool withLinks) {
  Page page;
  finishPage(doc, &page);
  switch (page.kind) {
    case kHtmlPage:
    case kTextPage:
      if (!page.textPath || !*page.textPath) return say(kDumpFailedText, messageDocumentText(kMessageNoWorkFile));
      if (!writeFile(page.textPath, false)) return false;
      return page.kind != kHtmlPage || !withLinks || writeLinks(page);
    case kMessagePage: sayMessage(page.message); return false;
    default: return say(kCannotDumpText, name, page.mediaType ? mediaTypeName(page.mediaType) : "");
  }
}

// A URL's bytes as a URL can carry them: blanks, controls and bytes of
// 80h and above escaped.
void putUrlBytes(TextBuilder* b, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    auto c = uint8_t(bytes[i]);
    if (c <= 0x20 || c >= 0x7F)
      builderPutEscape(b, c);
    else
      builderPutByte(b, bytes[i]);
  }
}

}  // namespace

bool say(TabiroText text, const char* a, const char* b) {
  textPrintf(textStderr(), tabiroText(text), a ? a : "", b ? b : "");
  textFlush(textStderr());
  return false;
}

bool writePage(const StartOptions* o, Document* doc) {
  if (o->mediaType && !retypeDocument(doc, o->mediaType))
    return say(kDumpFailedText, messageDocumentText(kMessageNoMemory));
  // A message document is a page that never came: its text is the reason.
  if (doc->kind == kMessageDocument) {
    sayMessage(doc->messageText);
    return false;
  }
  // The source is the body as it came, a document read unpacked too.
  if (o->mode == kStartSource) return writeFile(receivedBody(doc), true);
  // Standard input's page has the current directory's URL, its links'
  // base, which is not what the user gave.
  bool fromStdin = o->startUrl && strcmp(o->startUrl, "-") == 0;
  return writeLaidOut(doc, fromStdin ? tabiroText(kStdinNameText) : doc->url, !o->noList);
}

char* dumpedLink(const char* line, const char* fragment) {
  TextBuilder b;
  size_t scheme = strcspn(line, " ");
  putUrlBytes(&b, line, scheme);
  if (line[scheme]) {
    builderPutByte(&b, ':');
    putUrlBytes(&b, line + scheme + 1, strlen(line + scheme + 1));
  }
  if (fragment && *fragment) {
    builderPutByte(&b, '#');
    putUrlBytes(&b, fragment, strlen(fragment));
  }
  return builderTake(&b);
}
