// netgrab's report files read as one line each, and the run's files
// removed.
#include "tabiro/core/fetch/netgrab_reports.h"

#include <cstring>

#include "common/visible_text.h"
#include "platform/file.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tabiro/core/base/file_names.h"

void clearFetchReports() {
  hostDelete(workPath(kFetchReasonName));
  hostDelete(workPath(kCertificateName));
  hostDelete(workPath(kFetchNoteName));
}

namespace {

// The first line of one of netgrab's report files, as readFetchReason says.
void readReportLine(const char* name, char* out, size_t size) {
  out[0] = '\0';
  TextStream* in = textOpen(workPath(name), "r");
  if (in == nullptr) return;
  char line[kReasonField];
  if (textGets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = '\0';
    line[textCutLength(hostTextCode(), line, sizeof line - 1)] = '\0';
    visibleText(line, out, size);
    out[textCutLength(hostTextCode(), out, size - 1)] = '\0';
  }
  textClose(in);
}

// netgrab's name before its reasons and notes.
constexpr char kNetgrabPrefix[] = "netgrab: ";

}  // namespace

void readFetchReason(char* out, size_t size) { readReportLine(kFetchReasonName, out, size); }

void readFetchNote(char* out, size_t size) {
  readReportLine(kFetchNoteName, out, size);
  size_t prefix = sizeof kNetgrabPrefix - 1;
  if (strncmp(out, kNetgrabPrefix, prefix) == 0) memmove(out, out + prefix, strlen(out + prefix) + 1);
}

void removeFetchFiles(const char* orderPath) {
  hostDelete(orderPath);
  hostDelete(workPath(kFetchReasonName));
  hostDelete(workPath(kFetchNoteName));
  hostDelete(workPath(kCertificateName));
  hostDelete(workPath(kPostBodyName));
  hostDelete(workPath(kRequestName));
  hostDelete(workPath(kResponseName));
}

