// Finishing pages for their views, laid out at the console's width.
#include "tabiro/core/page/finished_page.h"

#include "tabiro/config/media_types.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

// An HTML page: prepared once, and again when the console's width is no
// longer the one it was laid out at.
void finishHtml(Document* doc, Page* out, bool firstScreenFirst) {
  if (!doc->prepared)
    firstScreenFirst ? prepareHtmlFirstScreen(doc) : prepareHtml(doc);
  else
    relayoutPage(doc);
  // A failed preparation is said, not shown as an empty page.
  out->kind = doc->preparationFailure ? kMessagePage : kHtmlPage;
  out->message = doc->preparationFailure;
  out->textPath = doc->textRenderingPath;
  out->linkListPath = doc->linkListPath;
  out->fragmentListPath = doc->fragmentListPath;
  out->attributesPath = doc->attributesPath;
  out->textFormPath = doc->textRenderingPath;
}

// What the system's viewers know the page as: no name for the browser's
// "unknown" and its messages.
const char* typeNameOf(const Document* doc) {
  if (doc->contentType) return doc->contentType;
  if (doc->systemType[0]) return doc->systemType;
  const MediaType* type = doc->mediaType;
  if (!type || type->id == kUnknownId || type->id == kMessageId) return nullptr;
  return mediaTypeName(type);
}

bool finish(Document* doc, Page* out, bool firstScreenFirst) {
  if (!doc) return false;
  *out = Page{};
  out->url = doc->url;
  out->mediaType = doc->mediaType;
  out->contentPath = contentFile(doc);
  out->textFormPath = out->contentPath;
  out->typeName = typeNameOf(doc);
  out->workPrefix = workPrefix();
  switch (doc->kind) {
    case kHtmlDocument: finishHtml(doc, out, firstScreenFirst); break;
    case kTextDocument:
      out->kind = kTextPage;
      // converts a text in another set once
      out->textPath = firstScreenFirst ? readableTextFirstScreen(doc) : readableText(doc);
      break;
    case kMessageDocument:
      out->kind = kMessagePage;
      out->message = doc->messageText;
      break;
    default: out->kind = kOtherPage; break;
  }
  return true;
}

}  // namespace

bool finishPage(Document* doc, Page* out) { return finish(doc, out, false); }

View* makeView(Document* doc) {
  Page page;
  return finishPage(doc, &page) ? createView(page) : nullptr;
}

View* makeFirstScreenView(Document* doc) {
  Page page;
  return finish(doc, &page, true) ? createView(page) : nullptr;
}

int completePage(Document* doc) {
  if (!doc) return 1;
  if (doc->kind == kHtmlDocument) return completeHtml(doc);
  return completeText(doc);
}
