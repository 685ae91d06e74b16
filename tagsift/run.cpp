// One run of the link extractor; see run.h.
#include "tagsift/run.h"

#include <cstdlib>
#include <cstring>

#include "common/dos_file.h"
#include "common/strings.h"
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
  char path[kPathField];
  int handle;
  OutputBuffer buffer;
};

// Creates both files, the marked page first; an existing one is emptied.
bool createOutputs(const char* prefix, Output* page, Output* links) {
  boundedCopy(page->path, kPathField, prefix);
  boundedAppend(page->path, kPathField, kMarkedPageName);
  boundedCopy(links->path, kPathField, prefix);
  boundedAppend(links->path, kPathField, kLinkListName);
  page->handle = dosOpen(page->path, kDosCreateMode);
  if (page->handle < 0) return false;
  links->handle = dosOpen(links->path, kDosCreateMode);
  return links->handle >= 0;
}

// Flushes and closes one output; false when any of it was lost.
bool finishOutput(Output* out) {
  bool ok = outputFlush(&out->buffer) == 0;
  outputRelease(&out->buffer);
  dosClose(out->handle);
  if (!ok) printMessage(tagsiftText(kCannotWriteText), out->path);
  return ok;
}

int scanToOutputs(char* text, size_t length, const BaseUrl& base, const char* prefix) {
  Output page{}, links{};
  if (!createOutputs(prefix, &page, &links)) {
    printMessage(tagsiftText(kCannotWriteText), page.handle < 0 ? page.path : links.path);
    if (page.handle >= 0) dosClose(page.handle);
    return kTagsiftFailure;
  }
  if (outputOpen(&page.buffer, page.handle, kOutputBlock) != 0 ||
      outputOpen(&links.buffer, links.handle, kOutputBlock) != 0) {
    printMessage(tagsiftText(kNoMemoryText), nullptr);
    outputRelease(&page.buffer);
    dosClose(page.handle);
    dosClose(links.handle);
    return kTagsiftFailure;
  }
  scanHtml(text, length, &base, &page.buffer, &links.buffer);
  bool pageOk = finishOutput(&page);
  bool linksOk = finishOutput(&links);
  return pageOk && linksOk ? 0 : kTagsiftFailure;
}

// The part after the settings are known. base is writable: it is cut.
int extract(const RunSettings& settings, char* baseText) {
  if (strlen(settings.outputPrefix) > kMaxPrefix) {
    printMessage(tagsiftText(kPrefixTooLongText), settings.outputPrefix);
    return kTagsiftFailure;
  }
  BaseUrl base;
  initBaseUrl(&base);
  if (baseText) setBaseUrl(&base, baseText);
  textPrintf(textStderr(), tagsiftText(kProgressText), settings.target, base.text);
  LoadedPage page;
  if (loadHtmlFile(settings.target, &page) != 0) {
    printMessage(tagsiftText(kCannotReadText), settings.target);
    return kTagsiftFailure;
  }
  int status = scanToOutputs(page.text, page.length, base, settings.outputPrefix);
  releaseHtmlFile(&page);
  if (status == 0) textPuts(tagsiftText(kDoneText), textStderr());
  return status;
}

// The base URL is cut in place, so it is taken into a block of our own.
int extractWithCopy(const RunSettings& settings) {
  if (!settings.baseUrl) return extract(settings, nullptr);
  size_t size = strlen(settings.baseUrl) + 1;
  char* baseText = static_cast<char*>(malloc(size));
  if (baseText) memcpy(baseText, settings.baseUrl, size);
  if (!baseText) {
    printMessage(tagsiftText(kNoMemoryText), nullptr);
    return kTagsiftFailure;
  }
  int status = extract(settings, baseText);
  free(baseText);
  return status;
}

}  // namespace

int runTagsift(int argc, char** argv) {
  CommandLine line;
  if (parseCommandLine(argc, argv, &line) != 0) return usage();
  FieldList* order = nullptr;
  if (line.orderPath) readOrderFile(line.orderPath, &order);
  RunSettings settings = settingsFrom(line, &order);
  int status = kTagsiftFailure;
  if (!settings.target)
    printMessage(tagsiftText(kNoTargetText), nullptr);
  else
    status = extractWithCopy(settings);
  if (order) freeFieldList(&order);
  return status;
}
