// netgrab: the fetch program the browser runs as "netgrab.exe OPTIONS
// @ORDERFILE". It reads the order, fetches, leaves the response head and
// body where the order says and tells the outcome by its exit status.
// Offered a socket to stay on (platform/resident_child.h), it tells that
// status there instead and takes the browser's next orders from it,
// keeping its connections and cookies, until the browser hangs up.
#include <curl/curl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "companions/netgrab/failure.h"
#include "companions/netgrab/fetch.h"
#include "companions/netgrab/login.h"
#include "companions/netgrab/messages.h"
#include "companions/netgrab/options.h"
#include "companions/netgrab/order.h"
#include "companions/netgrab/session.h"
#include "common/program_info.h"
#include "common/strings.h"
#include "platform/console_filter.h"
#include "platform/locale_code.h"
#include "platform/resident_child.h"
#include "platform/textstream.h"

namespace {

// Room for the options of one run, as joined from the arguments; the
// browser's setting is one definition line with a path or two in it.
constexpr size_t kOptionsTextSize = 4096;

bool gCurlReady = false;  // curl_global_init succeeded

// Every argument but the "@" one holds options: the browser passes its
// setting as one argument, by hand they come one word each. Joined with
// blanks, both read the same. false with the reason in *o.
bool joinArguments(int argc, char** argv, char* text, const char** orderPath,
                   NetgrabOutcome* o) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '@') {
      if (boundedAppend(text, kOptionsTextSize, " ") >= kOptionsTextSize ||
          boundedAppend(text, kOptionsTextSize, argv[i]) >= kOptionsTextSize) {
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
  return true;
}

// The login -u asks for: on standard input for a run of its own, in the
// order's request for a resident one (loginLine).
int takeLogin(const char* loginLine, Credentials* login) {
  return loginLine ? parseCredentials(loginLine, login) : readCredentials(0, login);
}

void fetchOrder(const Order& order, const NetgrabOptions& options, const char* loginLine,
                FetchSession* session, NetgrabOutcome* o) {
  if (!gCurlReady) {
    setOutcome(o, kStatusTransfer, kMsgNoMemory, "curl_global_init");
    return;
  }
  Credentials login;
  if (options.credentialsOnStdin && takeLogin(loginLine, &login) != 0) {
    setOutcome(o, kStatusBadOrder, kMsgNoCredentials, nullptr);
    return;
  }
  FetchReport report;
  runFetch(order, options, options.credentialsOnStdin ? &login : nullptr, isatty(2) != 0,
           &report, session);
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

// What one run is given: its options, its order file, the login line of a
// resident run (null: standard input), and what it keeps (null: nothing).
struct OrderRun {
  const char* options;
  const char* orderPath;
  const char* loginLine;
  FetchSession* session;
};

// One order, from its options to its exit status. *ordered is false for a
// run that only told the help or the version.
int runOrder(const OrderRun& run, NetgrabOutcome outcome, bool* ordered) {
  *ordered = false;
  NetgrabOptions options;
  char why[128];
  if (!outcome.hasMessage && parseOptions(run.options, &options, why, sizeof why) != 0)
    setOutcome(&outcome, kStatusBadOrder, kMsgBadOption, why);
  if (!outcome.hasMessage && options.version) {
    printVersion("netgrab");
    return 0;
  }
  if (!outcome.hasMessage && options.help) {
    textPuts(usageText(), textStdout());
    textFlush(textStdout());
    return 0;
  }
  *ordered = true;
  const char* path = run.orderPath;
  if (!outcome.hasMessage && (!path || !*path))
    setOutcome(&outcome, kStatusBadOrder, kMsgNoOrderArgument, nullptr);
  // Read even after a bad option, so that the reason reaches Error-Output.
  Order order;
  NetgrabMessage reason = kMsgTransfer;
  bool orderOk = path && *path && readOrder(path, &order, &reason) == 0;
  if (!outcome.hasMessage && !orderOk) setOutcome(&outcome, kStatusBadOrder, reason, path);
  if (!outcome.hasMessage) fetchOrder(order, options, run.loginLine, run.session, &outcome);
  int status = finish(outcome, order);
  freeOrder(&order);
  return status;
}

void interruptsEndUs(bool on) { signal(SIGINT, on ? SIG_DFL : SIG_IGN); }

// The orders after the first, one a request, until the browser hangs up.
// CTRL+C during a fetch ends the program, as it ends a run of its own (the
// browser starts a fresh one); between orders the key belongs to whatever
// else the browser runs, and is ignored here.
void serveOrders(int fd, FetchSession* session) {
  for (;;) {
    ResidentRequest request;
    if (residentReadRequest(fd, &request) != 0) return;
    interruptsEndUs(true);
    bool whole = request.count == kNetgrabRequestTexts;
    OrderRun run{whole ? request.texts[kNetgrabRequestOptions] : " ",
                 whole ? request.texts[kNetgrabRequestOrder] : nullptr,
                 whole ? request.texts[kNetgrabRequestLogin] : "", session};
    bool ordered = false;
    int status = runOrder(run, NetgrabOutcome{}, &ordered);
    if (whole) explicit_bzero(request.texts[kNetgrabRequestLogin],
                              strlen(request.texts[kNetgrabRequestLogin]));
    residentFreeRequest(&request);
    interruptsEndUs(false);
    if (session->browserGone || residentSendStatus(fd, status) != 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  useLocaleTextCode();  // its messages and reasons in the locale's code
  installConsoleFilter();
  int browser = residentOfferedSocket();
  gCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  static FetchSession session;
  bool resident = browser >= 0 && gCurlReady && openFetchSession(&session, browser) == 0;
  char options[kOptionsTextSize] = "";
  const char* orderPath = nullptr;
  NetgrabOutcome outcome;
  joinArguments(argc, argv, options, &orderPath, &outcome);
  bool ordered = false;
  int status = runOrder({options, orderPath, nullptr, resident ? &session : nullptr}, outcome,
                        &ordered);
  if (resident && ordered && !session.browserGone) {
    interruptsEndUs(false);
    if (residentSendStatus(browser, status) == 0) {
      serveOrders(browser, &session);
      status = 0;
    }
  }
  if (resident) closeFetchSession(&session);
  if (gCurlReady) curl_global_cleanup();
  return status;
}
