// The dump run: unattended start-up, the page, its output, the end.
#include "tabiro/core/program/dump.h"

#include <cstring>

#include "platform/limits.h"
#include "platform/process.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/fetch/fetch_trust.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/program/command_line.h"
#include "tabiro/core/program/dump_input.h"
#include "tabiro/core/program/dump_output.h"
#include "tabiro/core/program/startup.h"

namespace {

// What standard input is given when -T names no type: what a browser is
// handed through a pipe is a page (curl URL | tabiro -dump -).
constexpr char kStdinType[] = "text/html";

}  // namespace

int runDump(const StartOptions* options) {
  // Nobody watches: no child prints among the page, no question is asked.
  setChildrenUnattended(true);
  currentTrustStore().unattended = true;
  setWrittenColumns(options->columns ? options->columns : kScreenColumns);
  int status = kDumpFailed;
  if (startUnattended(options, &status) != 0) return status;
  bool fromStdin = options->startUrl && strcmp(options->startUrl, "-") == 0;
  Document* doc = fromStdin ? pageFromStandardInput() : pageFromStartUrl(options);
  StartOptions typed = *options;
  if (fromStdin && !typed.mediaType) typed.mediaType = kStdinType;
  bool written = doc && writePage(&typed, doc);
  releaseDocument(doc);
  shutDown();
  return written ? kDumpWritten : kDumpFailed;
}
