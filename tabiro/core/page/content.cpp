// HTML preparation, the text form of a text document and page titles.
#include "tabiro/core/page/content.h"

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/strings.h"
#include "common/visible_text.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "protocol/moji_options.h"
#include "protocol/tagsift_order.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/text_sniff.h"
#include "tabiro/core/page/content_type.h"
#include "tabiro/texts.h"

const char* textRendering(Document* doc) {
  if (doc == nullptr || doc->kind != kHtmlDocument) return nullptr;
  if (!doc->prepared) prepareHtml(doc);
  return doc->textRenderingPath;
}

const char* linkList(Document* doc) {
  if (doc == nullptr || doc->kind != kHtmlDocument) return nullptr;
  if (!doc->prepared) prepareHtml(doc);
  return doc->linkListPath;
}

namespace {

// A charset label: the longest the registry has is 45 characters.
constexpr size_t kCharsetField = 48;

constexpr int kTitleLines = 3;  // a converter puts its title on one of its first three lines
constexpr size_t kTitleLineMax = kTitleField - 1;

// The two forms a converter may give its title line.
constexpr const char* kTitlePrefixes[] = {"TITLE : ", "Page Title: "};

// The title after a known prefix at the start of line, or null.
const char* titleIn(const char* line) {
  for (const char* prefix : kTitlePrefixes) {
    size_t length = strlen(prefix);
    if (strncmp(line, prefix, length) == 0) return line + length;
  }
  return nullptr;
}

// Looks through the first lines of the rendering; true with title filled.
bool findTitle(const char* path, char* title) {
  TextStream* in = (path && *path) ? textOpenOwnFile(path) : nullptr;
  if (in == nullptr) return false;
  bool found = false;
  for (int n = 0; n < kTitleLines && !found; ++n) {
    size_t length = 0;
    char* line = textReadLine(in, &length);
    if (line == nullptr) break;
    if (length > kTitleLineMax) line[textCutLength(hostTextCode(), line, kTitleLineMax)] = '\0';
    if (const char* rest = titleIn(line)) {
      snprintf(title, kTitleField, "%s", rest);
      found = true;
    }
    free(line);
  }
  textClose(in);
  return found;
}

}  // namespace

const char* pageTitle(Document* doc) {
  static char title[kTitleField];  // the result buffer, valid until the next call
  return findTitle(textRendering(doc), title) ? title : doc->url;
}

namespace {

// The link extractor's order; false when it could not be written whole.
bool writeSiftOrder(const Document* doc, const char* orderPath) {
  // A value with a line break would add a field of its own.
  if (!isOneLineValue(doc->bodyPath) || !isOneLineValue(doc->url) || !isOneLineValue(workPrefix()))
    return false;
  TextStream* out = textOpen(orderPath, "w");
  if (out == nullptr) return false;
  bool whole = writeSiftField(out, kSiftTarget, doc->bodyPath) == 0;
  whole = writeSiftField(out, kSiftBaseUri, doc->url) == 0 && whole;
  whole = writeSiftField(out, kSiftOutputPath, workPrefix()) == 0 && whole;
  whole = writeSiftField(out, kSiftFragmentOutput, workPath(kFragmentListName)) == 0 && whole;
  return textClose(out) == 0 && whole;
}

// How one step of the preparation went.
struct StepOutcome {
  bool started;        // false: the program was not found or could not start
  ChildResult result;  // when started
};

bool clean(const StepOutcome& s) {
  return s.started && s.result.termination == kChildNormal && s.result.status == 0;
}

StepOutcome runStep(const char* name, char* const argv[]) {
  StepOutcome s{false, {}};
  s.started = hostRunChild(name, argv, &s.result) == 0;
  return s;
}

StepOutcome runSift(const char* orderPath) {
  char order[kPathField + 1] = "@";
  boundedAppend(order, sizeof order, orderPath);
  char program[] = "tagsift.exe";
  char* argv[] = {program, order, nullptr};
  return runStep("tagsift", argv);
}

// The options that give the rendering the host's code: under UTF-8 its
// true UTF-8 laid out by display width (/O2), ambiguous characters as the
// terminal draws them (/M1, /M2); none under Shift_JIS, moji's default.
struct CodeOptions {
  char words[2][8];
  int count;
};

CodeOptions codeOptions() {
  CodeOptions o{};
  if (hostTextCode() != TextCode::kUtf8) return o;
  bool fit = mojiOptionWord(kMojiOutputCode, "2", o.words[0], sizeof o.words[0]) >= 0 &&
             mojiOptionWord(kMojiAmbiguous, hostAmbiguousWide() ? "2" : "1", o.words[1],
                            sizeof o.words[1]) >= 0;
  o.count = fit ? 2 : 0;
  return o;
}

// columns: the rendering's width; other than moji's own 79 it is asked
// for (/W), so a page on a narrow or a wide terminal fits it. With no edits the
// converter also writes the anchors (/A) and describes the forms (/F)
// against the page's URL (/B); with edits (/V) it shows the user's values,
// the anchors and forms staying the first run's.
StepOutcome runConverter(const Document* doc, const char* page, const char* edits, int columns) {
  const char* name = converterProgram();
  const char* options = converterOptions();
  if (name == nullptr) return StepOutcome{false, {}};
  // A URL may be as long as the host allows; the argument is taken whole.
  size_t baseSize = strlen(doc->url) + 3;
  char* base = static_cast<char*>(hostAlloc(baseSize));
  if (!base) return StepOutcome{false, {}};
  char values[kPathField + 2], anchors[4], describe[4], width[16], number[8];
  snprintf(number, sizeof number, "%d", columns);
  bool fit = mojiOptionWord(kMojiBase, doc->url, base, baseSize) >= 0 &&
             mojiOptionWord(kMojiEdits, edits, values, sizeof values) >= 0 &&
             mojiOptionWord(kMojiAnchors, nullptr, anchors, sizeof anchors) >= 0 &&
             mojiOptionWord(kMojiForms, nullptr, describe, sizeof describe) >= 0 &&
             mojiOptionWord(kMojiWidth, number, width, sizeof width) >= 0;
  if (!fit) {
    hostFree(base);
    return StepOutcome{false, {}};
  }
  CodeOptions code = codeOptions();
  char* argv[10];
  int n = 0;
  argv[n++] = const_cast<char*>(name);
  argv[n++] = const_cast<char*>(options ? options : " ");
  for (int i = 0; i < code.count; ++i) argv[n++] = code.words[i];
  if (edits) {
    argv[n++] = values;
  } else {
    argv[n++] = anchors;
    argv[n++] = describe;
  }
  argv[n++] = base;
  if (columns != kTextColumns) argv[n++] = width;
  argv[n++] = const_cast<char*>(page);
  argv[n] = nullptr;
  StepOutcome s = runStep(name, argv);
  hostFree(base);
  return s;
}

// True for a file that holds at least one byte.
bool hasContent(const char* path) {
  int handle = hostOpen(path, kOpenRead);
  if (handle < 0) return false;
  bool any = hostSeek(handle, 0, kSeekEnd) > 0;
  hostClose(handle);
  return any;
}

// What the page shows in place of its text when a step failed: the step
// and how it ended, so a missing or killed converter is not a blank page.
constexpr size_t kFailureTextSize = 1024;

void describeEnd(const StepOutcome* s, char* out, size_t size) {
  if (s == nullptr)
    boundedCopy(out, size, tabiroText(kHowWriteFailedText));
  else if (!s->started)
    boundedCopy(out, size, tabiroText(kHowNotStartedText));
  else if (s->result.termination == kChildNormal)
    snprintf(out, size, tabiroText(kHowStatusText), s->result.status);
  else
    snprintf(out, size, tabiroText(kHowSignalText), s->result.status & 0x7F);
}

// step: a text of the table, a %s in it taking program. s null: the order
// file could not be written.
void notePreparationFailure(Document* doc, TabiroText step, const char* program,
                            const StepOutcome* s) {
  char stepText[kFailureTextSize / 4], how[kFailureTextSize / 2];
  snprintf(stepText, sizeof stepText, tabiroText(step), program ? program : "");
  describeEnd(s, how, sizeof how);
  auto* text = static_cast<char*>(hostAlloc(kFailureTextSize));
  if (text == nullptr) return;
  snprintf(text, kFailureTextSize, tabiroText(kPreparationFailedText), stepText, how);
  hostFree(doc->preparationFailure);
  doc->preparationFailure = text;
}

// Moves a fixed work file to a fresh unique name kept in field. A move
// that fails leaves the field empty: the name is not this document's, and
// a later document may take it.
void keepUnderUniqueName(const char* fixedName, char* field) {
  field[0] = '\0';
  char from[kPathField];
  boundedCopy(from, sizeof from, workPath(fixedName));
  const char* to = uniqueWorkPath();
  if (to == nullptr) return;
  if (hostRename(from, to) == 0) boundedCopy(field, kPathField, to);
}

// The output of a program that succeeded is kept; whatever is left under
// the fixed name is removed.
void keepOutput(bool succeeded, const char* fixedName, char* field) {
  field[0] = '\0';
  if (succeeded) keepUnderUniqueName(fixedName, field);
  hostDelete(workPath(fixedName));
}

// The converter's one line naming the page's character set, kept in the
// record (printable ASCII only); the file itself never stays.
void keepPageCharset(bool converted, Document* doc) {
  doc->pageCharset[0] = '\0';
  char path[kPathField];
  boundedCopy(path, sizeof path, workPath(kPageCharsetName));
  int handle = converted ? hostOpen(path, kOpenRead) : -1;
  if (handle >= 0) {
    char name[kPageCharsetField] = {};
    long got = hostRead(handle, name, sizeof name - 1);
    hostClose(handle);
    size_t n = 0;
    while (got > 0 && n < static_cast<size_t>(got) && name[n] > ' ' && name[n] <= '~') ++n;
    name[n] = '\0';
    boundedCopy(doc->pageCharset, sizeof doc->pageCharset, name);
  }
  hostDelete(path);
}

// The forms file is kept when it says anything, and the marked page with
// it, for showing the controls again; a page without either keeps neither.
void keepFormsAndPage(bool converted, Document* doc) {
  doc->formsPath[0] = doc->markedPagePath[0] = '\0';
  char forms[kPathField];
  boundedCopy(forms, sizeof forms, workPath(kFormsName));
  bool any = converted && hasContent(forms);
  keepOutput(any, kFormsName, doc->formsPath);
  keepOutput(any && doc->formsPath[0], kMarkedPageName, doc->markedPagePath);
}

}  // namespace

namespace {

// The converter in its plain-text mode: true when it wrote a rendering.
bool convertText(const Document* doc) {
  char charset[kCharsetField];
  contentCharset(doc->contentType, charset, sizeof charset);
  // One argument: the text option, then the declared set when there is one.
  char options[kCharsetField + 32], declared[kCharsetField + 4];
  mojiOptionWord(kMojiText, nullptr, options, sizeof options);
  if (charset[0] && mojiOptionWord(kMojiDeclared, charset, declared, sizeof declared) >= 0) {
    boundedAppend(options, sizeof options, " ");
    boundedAppend(options, sizeof options, declared);
  }
  CodeOptions code = codeOptions();
  for (int i = 0; i < code.count; ++i) {
    boundedAppend(options, sizeof options, " ");
    boundedAppend(options, sizeof options, code.words[i]);
  }
  char body[kPathField];
  boundedCopy(body, sizeof body, doc->bodyPath);
  const char* name = converterProgram();
  char* argv[] = {const_cast<char*>(name), options, body, nullptr};
  ChildResult result{};
  if (name == nullptr || hostRunChild(name, argv, &result) != 0) return false;
  return result.termination == kChildNormal && result.status == 0;
}

// A text a UTF-8 console pages as it is: UTF-8 by its look, and declared
// so or not at all (a text declared in another set is that set's, even
// where its bytes would pass for UTF-8).
bool pagedAsItIs(const Document* doc) {
  if (hostTextCode() != TextCode::kUtf8) return false;
  char charset[kCharsetField];
  if (contentCharset(doc->contentType, charset, sizeof charset) && charset[0]) {
    bool utf8 = strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0 ||
                strcasecmp(charset, "us-ascii") == 0;
    if (!utf8) return false;
  }
  return fileHeadIsUtf8(doc->bodyPath);
}

}  // namespace

const char* readableText(Document* doc) {
  if (doc == nullptr || doc->kind != kTextDocument) return nullptr;
  if (!doc->prepared) {
    doc->prepared = true;
    // A text already in the console's code (moji's status kTextIsShiftJis,
    // or UTF-8 on a UTF-8 console) or a failure leaves no file.
    if (!pagedAsItIs(doc)) keepOutput(convertText(doc), kTextRenderingName, doc->textRenderingPath);
  }
  return doc->textRenderingPath[0] ? doc->textRenderingPath : doc->bodyPath;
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
    return -1;
  }
  // The new rendering takes the old one's name, so the views read it there.
  char fresh[kPathField];
  boundedCopy(fresh, sizeof fresh, workPath(kRenderingName));
  if (doc->textRenderingPath[0] && hostRename(fresh, doc->textRenderingPath) == 0) return 0;
  hostDelete(fresh);
  return -1;
}

int prepareHtml(Document* doc) {
  char orderPath[kPathField];
  boundedCopy(orderPath, sizeof orderPath, workPath(kOrderName));
  if (!writeSiftOrder(doc, orderPath)) {
    hostDelete(orderPath);
    notePreparationFailure(doc, kStepSiftOrderText, nullptr, nullptr);
    return -1;
  }
  StepOutcome sift = runSift(orderPath);
  bool sifted = clean(sift);
  hostDelete(orderPath);
  StepOutcome convert{};
  doc->layoutColumns = int16_t(screenTextColumns());
  char page[kPathField];
  boundedCopy(page, sizeof page, workPath(kMarkedPageName));
  bool converted = sifted && clean(convert = runConverter(doc, page, nullptr, doc->layoutColumns));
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
  keepOutput(sifted, kLinkListName, doc->linkListPath);
  keepOutput(sifted, kFragmentListName, doc->fragmentListPath);
  keepOutput(converted, kRenderingName, doc->textRenderingPath);
  keepOutput(converted, kAnchorsName, doc->anchorsPath);
  doc->prepared = true;
  return converted ? 0 : -1;
}

bool relayoutPage(Document* doc) {
  if (doc == nullptr || doc->kind != kHtmlDocument || !doc->prepared) return false;
  // A page laid out before the width was kept has the console's 79.
  int laidOut = doc->layoutColumns ? doc->layoutColumns : kTextColumns;
  if (laidOut == screenTextColumns()) return false;
  for (char* path : {doc->textRenderingPath, doc->linkListPath, doc->fragmentListPath,
                     doc->anchorsPath, doc->formsPath, doc->markedPagePath}) {
    if (path[0] != '\0') hostDelete(path);
    path[0] = '\0';
  }
  doc->prepared = false;
  prepareHtml(doc);
  showKeptFormValues(doc);  // the user's values stay through a new layout
  return true;
}
