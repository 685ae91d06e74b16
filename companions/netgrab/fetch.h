// One fetch: the order's URL through libcurl, redirects followed by hand
// (so that only http, https and, through a proxy, ftp are ever reached),
// the body to the Response-Entity-Body file and the last response's head
// to the Response-Header file.
#pragma once
#include <curl/curl.h>

#include "companions/netgrab/failure.h"
#include "companions/netgrab/login.h"
#include "companions/netgrab/options.h"
#include "companions/netgrab/order.h"
#include "companions/netgrab/session.h"

// A redirect chain longer than this is a loop in practice; browsers stop
// at about twenty, and the old pages never needed more than a few.
constexpr int kMaxRedirects = 10;

// The outcome, and what the program makes of the fetch besides.
struct FetchReport : NetgrabOutcome {
  long httpCode = 0;
  // A cookie jar that could not be read or written back: the page came
  // without it and keeps its status; the note says why.
  bool hasNote = false;
  NetgrabMessage note = kMsgCookieJar;
  const char* noteDetail = nullptr;  // the jar's path
};

// Runs the order; login (null: none) answers the URL's own host. The
// status is also in report->status. curl_global_init must have been called.
// session (null: none) is what a resident netgrab keeps between orders.
NetgrabStatus runFetch(const Order& order, const NetgrabOptions& options,
                       const Credentials* login, bool terminal, FetchReport* report,
                       FetchSession* session = nullptr);
