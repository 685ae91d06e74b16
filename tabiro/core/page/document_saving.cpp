// The save formats and the copies SaveSrc and SaveText make: format 0 is
// the body as it came (a document read unpacked: its packed bytes).
#include "tabiro/core/page/document_saving.h"

#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/texts.h"

const char* const* htmlSaveFormats() {
  static const char* const list[] = {tabiroText(kHtmlFileFormatText),
                                     tabiroText(kTextFileFormatText), nullptr};
  return list;
}

const char* const* textSaveFormats() {
  static const char* const list[] = {tabiroText(kTextFileFormatText), nullptr};
  return list;
}

const char* const* otherSaveFormats() {
  static const char* const list[] = {tabiroText(kAnyFileFormatText), nullptr};
  return list;
}

int saveFormatCount(const Document* doc) {
  int n = 0;
  if (doc != nullptr && doc->saveFormats != nullptr)
    while (doc->saveFormats[n] != nullptr) ++n;
  return n;
}

const char* const* saveFormatsOf(int16_t kind) {
  switch (kind) {
    case kHtmlDocument: return htmlSaveFormats();
    case kTextDocument: return textSaveFormats();
    case kOtherDocument: return otherSaveFormats();
    default: return nullptr;
  }
}

const char* const* packedSaveFormatsOf(int16_t kind) {
  static const char* const html[] = {tabiroText(kPackedFileFormatText), tabiroText(kTextFileFormatText),
                                     tabiroText(kUnpackedHtmlFormatText), nullptr};
  static const char* const text[] = {tabiroText(kPackedFileFormatText), tabiroText(kTextFileFormatText),
                                     nullptr};
  switch (kind) {
    case kHtmlDocument: return html;
    case kTextDocument: return text;
    default: return nullptr;
  }
}

namespace {

// The page unpacked of a document read so.
constexpr int kUnpackedPageFormat = 2;

int saveHtml(Document* doc, const char* destination, int formatIndex) {
  if (formatIndex == 0) return copyFile(doc->bodyPath, destination);
  const char* rendering = textRendering(doc);
  if (rendering == nullptr || rendering[0] == '\0') return -1;
  return copyFile(rendering, destination);
}

// Format 0 (SaveSrc) is the body as it came; any other (SaveText) the
// text as it is read, converted when it was in another set.
int saveText(Document* doc, const char* destination, int formatIndex) {
  return copyFile(formatIndex == 0 ? doc->bodyPath : readableText(doc), destination);
}

}  // namespace

int saveDocument(Document* doc, const char* destination, int formatIndex) {
  if (doc->packedPath[0] && formatIndex == 0) return copyFile(doc->packedPath, destination);
  if (doc->packedPath[0] && formatIndex == kUnpackedPageFormat && doc->kind == kHtmlDocument)
    return copyFile(doc->bodyPath, destination);
  switch (doc->kind) {
    case kHtmlDocument: return saveHtml(doc, destination, formatIndex);
    case kTextDocument: return saveText(doc, destination, formatIndex);
    case kMessageDocument: return -1;
    default: return copyFile(doc->bodyPath, destination);
  }
}
