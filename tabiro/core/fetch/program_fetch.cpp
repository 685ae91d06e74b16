// The fetch program's run for one page: its order and reports
// (netgrab_order), the rounds of logins and keys (trust_rounds), the note
// it leaves (fetch_notes) and the response files (response_files).
#include "tabiro/core/fetch/program_fetch.h"

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/work_names.h"
#include "protocol/netgrab_order.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/fetch_notes.h"
#include "tabiro/core/fetch/netgrab_order.h"
#include "tabiro/core/fetch/netgrab_reports.h"
#include "tabiro/core/fetch/netgrab_run.h"
#include "tabiro/core/fetch/response_files.h"
#include "tabiro/core/fetch/trust_rounds.h"
#include "tabiro/core/page/fixed_pages.h"

Document* fetchByProgram(const HistoryItem* item, unsigned flags) {
  char body[kPathField];
  if (!takeUniquePath(body)) return messageDocument(kMessageNoWorkFile);
  char orderPath[kPathField];
  boundedCopy(orderPath, sizeof orderPath, workPath(kOrderName));
  static FetchTrust t;
  bool trusted = startTrust(&t, item->url);
  FetchOutcome outcome;
  int status = -1;
  const HistoryItem* asked = item;
  for (;;) {
    const char* scheme = t.login[0] ? t.scheme : nullptr;
    if (!writeFetchOrder(asked, flags, body, orderPath, t.pin, scheme)) {
      removeFetchFiles(orderPath);
      endTrust(&t);
      return messageDocument(kMessageNoWorkFile);
    }
    clearFetchReports();
    outcome = runFetch(orderPath, t.login[0] ? t.login : nullptr, &status);
    bool again = outcome == kFetchResponse && trusted && loginWanted(&t, asked);
    if (t.retry) asked = t.retry;  // also when the user said no: its 401 is the page
    if (again) continue;
    if (outcome == kFetchFailed && status == kStatusTls && trusted && trustWanted(&t))
      continue;
    break;
  }
  // A login that got past the challenge is kept for its realm this run.
  if (outcome == kFetchResponse) keepPassedLogin(&t);
  keepFetchNote();
  Document* doc = nullptr;
  if (outcome == kFetchStopped) {
    hostDelete(body);
    doc = fetchStoppedDocument();
  } else if (outcome != kFetchFailed) {
    char response[kPathField];
    boundedCopy(response, sizeof response, workPath(kResponseName));
    doc = readCopiedResponse(asked->url, body, response);
    if (doc == nullptr) doc = messageDocument(kMessageNoMemory);
    if (outcome == kFetchBodyCut) markBodyCut(doc);
    keepResponse(doc, response);
  } else {
    hostDelete(body);
    char reason[kReasonField];
    readFetchReason(reason, sizeof reason);
    doc = fetchFailureDocument(status, asked->url, reason);
  }
  endTrust(&t);
  removeFetchFiles(orderPath);
  return doc;
}
