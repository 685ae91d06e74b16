// HTML preparation: the steps run in order, their outputs kept, the
// controls shown again with the values of the forms.
#include "tabiro/core/page/content.h"

#include <initializer_list>

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/work_names.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/first_screen.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/prepared_files.h"
#include "tabiro/core/page/preparation_steps.h"

const char* textRendering(Document* doc) {
  if (doc == nullptr || doc->kind != kHtmlDocument) return nullptr;
  if (!doc->prepared) prepareHtml(doc);
  completeHtml(doc);  // the whole page, never a prefix
  return doc->textRenderingPath;
}

const char* linkList(Document* doc) {
  if (doc == nullptr || doc->kind != kHtmlDocument) return nullptr;
  if (!doc->prepared) prepareHtml(doc);
  return doc->linkListPath;
}

int showKeptFormValues(Document* doc) {
  if (!doc || !doc->forms || !doc->markedPagePath[0]) return -1;
  const char* path = uniqueWorkPath();
  if (!path) return -1;
  char edits[kPathField];
  boundedCopy(edits, sizeof edits, path);
  int rc = writeFormEdits(doc->forms, edits) == 0 ? showFormValues(doc, edits) : -1;
  hostDelete(edits);
  return rc;
}

int showFormValues(Document* doc, const char* editsPath) {
  if (!doc || !doc->markedPagePath[0]) return -1;
  int columns = doc->layoutColumns ? doc->layoutColumns : kTextColumns;
  if (!clean(runConverter(doc, doc->markedPagePath, editsPath, columns))) {
    hostDelete(workPath(kRenderingName));
    hostDelete(workPath(kAttributesName));
    return -1;
  }
  // The new rendering and its attributes take the old ones' names, so the
  // views read them there.
  keepFreshOutput(kAttributesName, doc->attributesPath);
  char fresh[kPathField];
  boundedCopy(fresh, sizeof fresh, workPath(kRenderingName));
  if (doc->textRenderingPath[0] && hostRename(fresh, doc->textRenderingPath) == 0) return 0;
  hostDelete(fresh);
  return -1;
}

namespace {

// The converter on the marked page at its fixed name, its outputs kept;
// sifted, sift: how the link extractor went (its lists are kept already).
int convertWhole(Document* doc, bool sifted, const StepOutcome& sift) {
  StepOutcome convert{};
  char page[kPathField];
  boundedCopy(page, sizeof page, workPath(kMarkedPageName));
  bool converted = sifted && clean(convert = runConverter(doc, page, nullptr, doc->layoutColumns));
  if (sifted && !converted) noteRoom(&convert, page);
  keepFormsAndPage(converted, doc);
  keepPageCharset(converted, doc);
  if (converted) {
    hostFree(doc->preparationFailure);  // an earlier try's, when its order was not written
    doc->preparationFailure = nullptr;
  } else if (!sifted) {
    notePreparationFailure(doc, kStepSiftText, "tagsift", &sift);
  } else {
    notePreparationFailure(doc, kStepConvertText, converterProgram(), &convert);
  }
  // A program that failed may have left a file behind: it is not this page's.
  keepOutput(converted, kRenderingName, doc->textRenderingPath);
  keepOutput(converted, kAnchorsName, doc->anchorsPath);
  keepOutput(converted, kAttributesName, doc->attributesPath);
  return converted ? 0 : -1;
}

// A large page's prefix laid out as its rendering, the whole marked page
// put aside in markedPagePath for completeHtml. False (the marked page
// where it was) when the page is small or the prefix could not be laid out.
bool convertPrefix(Document* doc) {
  char marked[kPathField], prefix[kPathField], whole[kPathField];
  boundedCopy(marked, sizeof marked, workPath(kMarkedPageName));
  const char* name = uniqueWorkPath();
  if (!name) return false;
  boundedCopy(prefix, sizeof prefix, name);
  if (!writePagePrefix(marked, prefix)) return false;
  name = uniqueWorkPath();
  if (name) boundedCopy(whole, sizeof whole, name);
  bool converted = name && hostRename(marked, whole) == 0 &&
                   clean(runConverter(doc, prefix, nullptr, doc->layoutColumns));
  hostDelete(prefix);
  // The side files are the whole page's, written by the second pass; the
  // prefix's rows are painted by its own attributes meanwhile.
  for (const char* side : {kAnchorsName, kFormsName, kPageCharsetName}) hostDelete(workPath(side));
  keepOutput(converted, kAttributesName, doc->attributesPath);
  if (converted) keepOutput(true, kRenderingName, doc->textRenderingPath);
  hostDelete(workPath(kRenderingName));
  if (converted && doc->textRenderingPath[0]) {
    boundedCopy(doc->markedPagePath, sizeof doc->markedPagePath, whole);
    return true;
  }
  if (doc->attributesPath[0]) hostDelete(doc->attributesPath);
  doc->attributesPath[0] = '\0';
  if (name) hostRename(whole, marked);
  return false;
}

int prepare(Document* doc, bool firstScreenFirst) {
  char orderPath[kPathField];
  boundedCopy(orderPath, sizeof orderPath, workPath(kOrderName));
  if (!writeSiftOrder(doc, orderPath)) {
    hostDelete(orderPath);
    notePreparationFailure(doc, kStepSiftOrderText, nullptr, nullptr);
    return -1;
  }
  StepOutcome sift = runSift(orderPath);
  bool sifted = clean(sift);
  if (!sifted) noteRoom(&sift, doc->bodyPath);  // its marked page is the body and more
  hostDelete(orderPath);
  // The link numbers are the whole page's from the start.
  keepOutput(sifted, kLinkListName, doc->linkListPath);
  keepOutput(sifted, kFragmentListName, doc->fragmentListPath);
  doc->layoutColumns = int16_t(screenTextColumns());
  doc->prepared = true;
  doc->restPending = sifted && firstScreenFirst && convertPrefix(doc);
  return doc->restPending ? 0 : convertWhole(doc, sifted, sift);
}

}  // namespace

int prepareHtml(Document* doc) { return prepare(doc, false); }

int prepareHtmlFirstScreen(Document* doc) { return prepare(doc, true); }

int completeHtml(Document* doc) {
  if (!doc || !doc->restPending) return 1;
  doc->restPending = false;
  // The prefix's rendering and attributes go; the whole ones take names of
  // their own.
  for (char* path : {doc->textRenderingPath, doc->attributesPath}) {
    if (path[0] != '\0') hostDelete(path);
    path[0] = '\0';
  }
  bool back = hostRename(doc->markedPagePath, workPath(kMarkedPageName)) == 0;
  if (!back) hostDelete(doc->markedPagePath);
  doc->markedPagePath[0] = '\0';
  return convertWhole(doc, back, StepOutcome{});
}

bool relayoutPage(Document* doc) {
  if (doc == nullptr || doc->kind != kHtmlDocument || !doc->prepared) return false;
  // A page laid out before the width was kept has the console's 79.
  int laidOut = doc->layoutColumns ? doc->layoutColumns : kTextColumns;
  if (laidOut == screenTextColumns()) return false;
  for (char* path : {doc->textRenderingPath, doc->linkListPath, doc->fragmentListPath,
                     doc->anchorsPath, doc->attributesPath, doc->formsPath, doc->markedPagePath}) {
    if (path[0] != '\0') hostDelete(path);
    path[0] = '\0';
  }
  doc->prepared = doc->restPending = false;
  prepareHtml(doc);
  showKeptFormValues(doc);  // the user's values stay through a new layout
  return true;
}
