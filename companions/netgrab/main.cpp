// netgrab: the fetch program the browser runs as "netgrab.exe OPTIONS
// @ORDERFILE". It reads the order, fetches, leaves the response head and
// body where the order says and tells the outcome by its exit status.
#include <curl/curl.h>
#include <unistd.h>


#include "companions/netgrab/failure.h"
#include "companions/netgrab/fetch.h"
#include "companions/netgrab/login.h"
#include "companions/netgrab/messages.h"
#include "companions/netgrab/options.h"
#include "companions/netgrab/order.h"
#include "common/program_info.h"
#include "common/strings.h"
#include "platform/console_filter.h"
#include "platform/locale_code.h"
#include "platform/textstream.h"

namespace {

// Every argument but the "@" one holds options: the browser passes its
// setting as one argument, by hand they come one word each. Joined with
// blanks, both read the same. false with the reason in *o.
bool parseArguments(int argc, char** argv, NetgrabOptions* options,
                    const char** orderPath, NetgrabOutcome* o) {
  char text[4096] = "";
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '@') {
      if (boundedAppend(text, sizeof text, " ") >= sizeof text ||
          boundedAppend(text, sizeof text, argv[i]) >= sizeof text) {
        setOutcome(o, kStatusBadOrder, kMsgBadOption, "too long");
        return false;
      }
      continue;
    }
    if (*orderPath) {
      setOutcome(o, kStatusBadOrder, kMsgUsage, argv[i]);
      return false;
    }
    *orderPath = argv[i] + 1;
  }
  char why[128];
  if (parseOptions(text, options, why, sizeof why) == 0) return true;
  setOutcome(o, kStatusBadOrder, kMsgBadOption, why);
  return false;
}

void fetchOrder(const Order& order, const NetgrabOptions& options, NetgrabOutcome* o) {
  Credentials login;
  if (options.credentialsOnStdin && readCredentials(0, &login) != 0) {
    setOutcome(o, kStatusBadOrder, kMsgNoCredentials, nullptr);
    return;
  }
  FetchReport report;
  runFetch(order, options, options.credentialsOnStdin ? &login : nullptr, isatty(2) != 0,
           &report);
  wipeCredentials(&login);
  // The note goes where the order asks, so the browser can say it once;
  // by hand, to standard error.
  if (report.hasNote && order.notePath)
    writeReasonFile(order.notePath, report.note, report.noteDetail);
  else if (report.hasNote)
    reportMessage(report.note, report.noteDetail);
  *o = report;
}

bool usageMistake(const NetgrabOutcome& o) {
  return o.message == kMsgUsage || o.message == kMsgBadOption ||
         o.message == kMsgNoOrderArgument;
}

// The reason for a status of 2 or more goes to standard error, and also to
// the order's Error-Output file so that the browser can show it.
int finish(const NetgrabOutcome& o, const Order& order) {
  if (o.hasMessage) reportMessage(o.message, o.detail);
  if (o.hasMessage && usageMistake(o)) {
    textPuts(usageText(), textStderr());
    textFlush(textStderr());
  }
  if (o.hasMessage && o.status >= kStatusBadOrder && order.errorPath)
    writeReasonFile(order.errorPath, o.message, o.detail);
  return o.status;
}

}  // namespace

int main(int argc, char** argv) {
  useLocaleTextCode();  // its messages and reasons in the locale's code
  installConsoleFilter();
  NetgrabOptions options;
  const char* orderPath = nullptr;
  NetgrabOutcome outcome;
  bool argumentsOk = parseArguments(argc, argv, &options, &orderPath, &outcome);
  if (argumentsOk && options.version) {
    printVersion("netgrab");
    return 0;
  }
  if (argumentsOk && options.help) {
    textPuts(usageText(), textStdout());
    textFlush(textStdout());
    return 0;
  }
  Order order;
  if (argumentsOk && (!orderPath || !*orderPath))
    setOutcome(&outcome, kStatusBadOrder, kMsgNoOrderArgument, nullptr);
  // Read even after a bad option, so that the reason reaches Error-Output.
  NetgrabMessage why = kMsgTransfer;
  bool orderOk = orderPath && *orderPath && readOrder(orderPath, &order, &why) == 0;
  if (!outcome.hasMessage && !orderOk) setOutcome(&outcome, kStatusBadOrder, why, orderPath);
  if (!outcome.hasMessage) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      setOutcome(&outcome, kStatusTransfer, kMsgNoMemory, "curl_global_init");
    } else {
      fetchOrder(order, options, &outcome);
      curl_global_cleanup();
    }
  }
  int status = finish(outcome, order);
  freeOrder(&order);
  return status;
}
