// The preparation's steps: the link extractor's order and run, the
// converter's options (the host's code, the width, the page's URL, the
// edits), its plain-text mode, and the note of a step that failed.
#include "tabiro/core/page/preparation_steps.h"

#include <cstdio>
#include <cstring>

#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/limits.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "protocol/moji_options.h"
#include "protocol/tagsift_order.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/work_disk.h"
#include "tabiro/core/page/content_type.h"

namespace {

StepOutcome runStep(const char* name, char* const argv[]) {
  StepOutcome s{false, {}, false};
  s.started = hostRunChild(name, argv, &s.result) == 0;
  return s;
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

// What the page shows in place of its text when a step failed: the step
// and how it ended, so a missing or killed converter is not a blank page.
constexpr size_t kFailureTextSize = 1024;

void describeEnd(const StepOutcome* s, char* out, size_t size) {
  if (s == nullptr)
    boundedCopy(out, size, tabiroText(kHowWriteFailedText));
  else if (s->noRoom)
    snprintf(out, size, tabiroText(kHowDiskFullText), workPrefix());
  else if (!s->started)
    boundedCopy(out, size, tabiroText(kHowNotStartedText));
  else if (s->result.termination == kChildNormal)
    snprintf(out, size, tabiroText(kHowStatusText), s->result.status);
  else
    snprintf(out, size, tabiroText(kHowSignalText), s->result.status & 0x7F);
}

}  // namespace

bool clean(const StepOutcome& s) {
  return s.started && s.result.termination == kChildNormal && s.result.status == 0;
}

void noteRoom(StepOutcome* s, const char* input) {
  bool failed = s->started && s->result.termination == kChildNormal && s->result.status != 0;
  s->noRoom = failed && workDiskLacks(fileBytes(input));
}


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

StepOutcome runSift(const char* orderPath) {
  char order[kPathField + 1] = "@";
  boundedAppend(order, sizeof order, orderPath);
  char program[] = "tagsift.exe";
  char* argv[] = {program, order, nullptr};
  return runStep("tagsift", argv);
}

namespace {

// The page's URL as the converter's option: /B with it, or, when that
// word would be longer than one argument of a child may be (a GET form's
// query), /U naming a work file that holds it. A host string, null
// without memory or when the file cannot be written whole.
char* baseWord(const char* url) {
  size_t length = strlen(url);
  bool inFile = length + 3 > size_t(kChildArgumentMax);
  const char* value = inFile ? workPath(kBaseUrlName) : url;
  size_t size = strlen(value) + 3;
  char* word = static_cast<char*>(hostAlloc(size));
  if (!word || mojiOptionWord(inFile ? kMojiBaseFile : kMojiBase, value, word, size) < 0) {
    hostFree(word);
    return nullptr;
  }
  if (!inFile) return word;
  int handle = hostCreate(value);
  bool written = handle >= 0 && hostWrite(handle, url, length) == long(length) &&
                 hostWrite(handle, "\n", 1) == 1;
  if (handle >= 0) hostClose(handle);
  if (written) return word;
  hostDelete(value);
  hostFree(word);
  return nullptr;
}

}  // namespace

StepOutcome runConverter(const Document* doc, const char* page, const char* edits, int columns) {
  const char* name = converterProgram();
  const char* options = converterOptions();
  if (name == nullptr) return StepOutcome{};
  // A URL may be as long as the host allows: the argument is taken whole,
  // or the URL is handed over in a file.
  char* base = baseWord(doc->url);
  if (!base) return StepOutcome{};
  char values[kPathField + 2], anchors[4], describe[4], attributes[4], width[16], number[8];
  snprintf(number, sizeof number, "%d", columns);
  bool fit = mojiOptionWord(kMojiEdits, edits, values, sizeof values) >= 0 &&
             mojiOptionWord(kMojiAnchors, nullptr, anchors, sizeof anchors) >= 0 &&
             mojiOptionWord(kMojiForms, nullptr, describe, sizeof describe) >= 0 &&
             mojiOptionWord(kMojiAttributes, nullptr, attributes, sizeof attributes) >= 0 &&
             mojiOptionWord(kMojiWidth, number, width, sizeof width) >= 0;
  if (!fit) {
    hostFree(base);
    hostDelete(workPath(kBaseUrlName));
    return StepOutcome{};
  }
  CodeOptions code = codeOptions();
  char* argv[12];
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
  argv[n++] = attributes;  // how the text shows, with the user's values too
  argv[n++] = base;
  if (columns != kTextColumns) argv[n++] = width;
  argv[n++] = const_cast<char*>(page);
  argv[n] = nullptr;
  StepOutcome s = runStep(name, argv);
  hostFree(base);
  hostDelete(workPath(kBaseUrlName));
  return s;
}

TextConversion convertText(const Document* doc, const char* text) {
  char charset[kCharsetLabelField];
  contentCharset(doc->contentType, charset, sizeof charset);
  // One argument: the text option, then the declared set when there is one.
  char options[kCharsetLabelField + 32], declared[kCharsetLabelField + 4];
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
  // The converter writes beside the text it reads: the user's own text is
  // handed over by a link in the work directory, so its output lands
  // there and nothing is copied.
  char body[kPathField];
  bool own = text == doc->bodyPath && borrowedFile(doc) == doc->bodyPath;
  const char* link = own ? uniqueWorkPath() : nullptr;
  if (own && (link == nullptr || hostLinkTo(doc->bodyPath, link) != 0)) return TextConversion::kFailed;
  boundedCopy(body, sizeof body, link ? link : text);
  const char* name = converterProgram();
  char* argv[] = {const_cast<char*>(name), options, body, nullptr};
  ChildResult result{};
  bool ran = name != nullptr && hostRunChild(name, argv, &result) == 0;
  if (link) hostDelete(body);
  if (!ran || result.termination != kChildNormal) return TextConversion::kFailed;
  if (result.status == kTextInOutputCode) return TextConversion::kAsItIs;
  return result.status == 0 ? TextConversion::kConverted : TextConversion::kFailed;
}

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
