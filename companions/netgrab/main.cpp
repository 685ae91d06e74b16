// netgrab: the fetch program the browser runs as "netgrab.exe OPTIONS
// @ORDERFILE". It reads the order, fetches, leaves the response head and
// body where the order says and tells the outcome by its exit status.
#include <curl/curl.h>
#include <unistd.h>

#include "companions/netgrab/failure.h"
#include "companions/netgrab/fetch.h"
#include "companions/netgrab/messages.h"
#include "companions/netgrab/options.h"
#include "companions/netgrab/order.h"
#include "common/strings.h"
#include "platform/console_filter.h"
#include "platform/textstream.h"

namespace {

int usageError(NetgrabMessage message, const char* detail) {
  reportMessage(message, detail);
  textPuts(usageText(), textStderr());
  textFlush(textStderr());
  return kStatusBadOrder;
}

// Every argument but the "@" one holds options: the browser passes its
// setting as one argument, by hand they come one word each. Joined with
// blanks, both read the same.
int parseArguments(int argc, char** argv, NetgrabOptions* options,
                   const char** orderPath) {
  char text[4096] = "";
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '@') {
      if (boundedAppend(text, sizeof text, " ") >= sizeof text ||
          boundedAppend(text, sizeof text, argv[i]) >= sizeof text)
        return usageError(kMsgBadOption, "too long");
      continue;
    }
    if (*orderPath) return usageError(kMsgUsage, argv[i]);
    *orderPath = argv[i] + 1;
  }
  char why[128];
  if (parseOptions(text, options, why, sizeof why) != 0)
    return usageError(kMsgBadOption, why);
  return 0;
}

int fetchOrder(const char* orderPath, const NetgrabOptions& options) {
  Order order;
  NetgrabMessage why = kMsgTransfer;
  if (readOrder(orderPath, &order, &why) != 0) {
    reportMessage(why, orderPath);
    return kStatusBadOrder;
  }
  FetchReport report;
  runFetch(order, options, isatty(2) != 0, &report);
  if (report.hasMessage) reportMessage(report.message, report.detail);
  freeOrder(&order);
  return report.status;
}

}  // namespace

int main(int argc, char** argv) {
  installConsoleFilter();
  NetgrabOptions options;
  const char* orderPath = nullptr;
  if (int rc = parseArguments(argc, argv, &options, &orderPath)) return rc;
  if (options.help) {
    textPuts(usageText(), textStdout());
    textFlush(textStdout());
    return 0;
  }
  if (!orderPath || !*orderPath) return usageError(kMsgNoOrderArgument, nullptr);
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    reportMessage(kMsgNoMemory, "curl_global_init");
    return kStatusTransfer;
  }
  int status = fetchOrder(orderPath, options);
  curl_global_cleanup();
  return status;
}
