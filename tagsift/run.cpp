// One run of the link extractor; see run.h.
#include "tagsift/run.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/dos_file.h"
#include "common/program_info.h"
#include "common/strings.h"
#include "common/url_display.h"
#include "platform/limits.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tagsift/html_file.h"
#include "tagsift/messages.h"
#include "tagsift/settings.h"
#include "tagsift/tag_scanner.h"

namespace {

// Output names are built in path fields: the prefix leaves room for the
// longer name, the marked page's.
constexpr size_t kMaxPrefix = kPathMax - (sizeof kMarkedPageName - 1);
static_assert(sizeof kMarkedPageName >= sizeof kLinkListName);
// Each output gathers this much before a write.
constexpr size_t kOutputBlock = size_t(1) << 20;

void printMessage(const char* format, const char* argument) {
  TextStream* err = textStderr();
  textPuts("[", err);
  textPrintf(err, format, argument);
  textPuts("]\a\n", err);
}

int usage() {
  textPuts(tagsiftText(kVersionText), textStdout());
  textPuts(tagsiftText(kUsageText), textStdout());
  return kTagsiftFailure;
}

struct Output {
  char field[kPathField];  // the page's and the link list's names are built here
  const char* path;
  int handle;
  OutputBuffer buffer;
  bool buffered;
};

bool createOutput(Output* out, const char* path) {
  out->path = path;
  out->handle = dosOpen(path, kDosCreateMode);
  return out->handle >= 0;
}

bool createNamedOutput(Output* out, const char* prefix, const char* name) {
  boundedCopy(out->field, kPathField, prefix);
  boundedAppend(out->field, kPathField, name);
  return createOutput(out, out->field);
}

// The outputs, in order: marked page, link list, fragments (when asked
// for). Each is created in turn, so a failure leaves the later ones alone.
constexpr int kOutputCount = 3;
enum { kPage, kLinks, kFragments };

void closeOutputs(Output* outputs) {
  for (int i = 0; i < kOutputCount; ++i) {
    if (outputs[i].buffered) outputRelease(&outputs[i].buffer);
    if (outputs[i].handle >= 0) dosClose(outputs[i].handle);
  }
}

// Creates the outputs; an existing file is emptied. Names the one that
// could not be made.
bool createOutputs(const RunSettings& settings, Output* outputs, int count) {
  bool made = createNamedOutput(&outputs[kPage], settings.outputPrefix, kMarkedPageName) &&
              createNamedOutput(&outputs[kLinks], settings.outputPrefix, kLinkListName) &&
              (count < kOutputCount || createOutput(&outputs[kFragments], settings.fragmentPath));
  if (made) return true;
  for (int i = 0; i < count; ++i)
    if (outputs[i].handle < 0) {
      printMessage(tagsiftText(kCannotWriteText), outputs[i].path);
      break;
    }
  return false;
}

// Flushes and closes one output; false when any of it was lost.
bool finishOutput(Output* out) {
  bool ok = outputFlush(&out->buffer) == 0;
  outputRelease(&out->buffer);
  out->buffered = false;
  dosClose(out->handle);
  out->handle = -1;
  if (!ok) printMessage(tagsiftText(kCannotWriteText), out->path);
  return ok;
}

int scanToOutputs(char* text, size_t length, const BaseUrl& base, const RunSettings& settings) {
  Output outputs[kOutputCount] = {};
  for (Output& out : outputs) out.handle = -1;
  int count = settings.fragmentPath ? kOutputCount : kOutputCount - 1;
  if (!createOutputs(settings, outputs, count)) {
    closeOutputs(outputs);
    return kTagsiftFailure;
  }
  for (int i = 0; i < count; ++i) {
    if (outputOpen(&outputs[i].buffer, outputs[i].handle, kOutputBlock) != 0) {
      printMessage(tagsiftText(kNoMemoryText), nullptr);
      closeOutputs(outputs);
      return kTagsiftFailure;
    }
    outputs[i].buffered = true;
  }
  OutputBuffer* fragments = count == kOutputCount ? &outputs[kFragments].buffer : nullptr;
  scanHtml(text, length, &base, &outputs[kPage].buffer, &outputs[kLinks].buffer, fragments);
  bool ok = true;
  for (int i = 0; i < count; ++i) ok = finishOutput(&outputs[i]) && ok;
  return ok ? 0 : kTagsiftFailure;
}

// The base as the progress line shows it: cut after its last slash, then
// as every shown URL is, whole (fitUrlToColumns): a user-info part as the
// mark, so no password stands on the console while the browser prepares
// a page; control bytes as %XX. Made readable, each byte takes at most
// three bytes and three columns, beside one mark.
char* shownBase(const BaseUrl& base) {
  char* cut = static_cast<char*>(malloc(base.shownLength + 1));
  if (!cut) return nullptr;
  memcpy(cut, base.text, base.shownLength);
  cut[base.shownLength] = '\0';
  const char* mark = tagsiftText(kUserInfoMarkText);
  size_t size = 3 * base.shownLength + strlen(mark) + 2;
  char* shown = static_cast<char*>(malloc(size));
  int columns = size - 1 > size_t(INT_MAX) ? INT_MAX : int(size - 1);
  bool made = shown && fitUrlToColumns(cut, columns, mark, shown, size);
  free(cut);
  if (made) return shown;
  free(shown);
  return nullptr;
}

int extractFrom(const RunSettings& settings, const BaseUrl& base) {
  LoadedPage page;
  if (loadHtmlFile(settings.target, &page) != 0) {
    printMessage(tagsiftText(kCannotReadText), settings.target);
    return kTagsiftFailure;
  }
  int status = scanToOutputs(page.text, page.length, base, settings);
  releaseHtmlFile(&page);
  if (status == 0) textPuts(tagsiftText(kDoneText), textStderr());
  return status;
}

// The settings' texts live for the whole run, so the base points into them.
int extract(const RunSettings& settings) {
  if (strlen(settings.outputPrefix) > kMaxPrefix) {
    printMessage(tagsiftText(kPrefixTooLongText), settings.outputPrefix);
    return kTagsiftFailure;
  }
  BaseUrl base;
  initBaseUrl(&base);
  if (settings.baseUrl) setBaseUrl(&base, settings.baseUrl);
  char* shown = shownBase(base);
  if (!shown) {
    printMessage(tagsiftText(kNoMemoryText), nullptr);
    return kTagsiftFailure;
  }
  textPrintf(textStderr(), tagsiftText(kProgressText), settings.target, shown);
  free(shown);
  return extractFrom(settings, base);
}

}  // namespace

int runTagsift(int argc, char** argv) {
  CommandLine line;
  if (parseCommandLine(argc, argv, &line) != 0) {
    if (line.unknown) printMessage(tagsiftText(kUnknownOptionText), line.unknown);
    return usage();
  }
  if (line.standard == kVersionOption) {
    printVersion("tagsift");
    return 0;
  }
  if (line.standard == kHelpOption) {
    usage();
    return 0;
  }
  FieldList* order = nullptr;
  if (line.orderPath) readOrderFile(line.orderPath, &order);
  RunSettings settings = settingsFrom(line, &order);
  int status = kTagsiftFailure;
  if (!settings.target)
    printMessage(tagsiftText(kNoTargetText), nullptr);
  else
    status = extract(settings);
  if (order) freeFieldList(&order);
  return status;
}
