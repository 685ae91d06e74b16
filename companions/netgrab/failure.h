// The one-line reasons that go with netgrab's exit statuses (the statuses
// themselves are the browser's too: protocol/netgrab_order.h).
#pragma once
#include <curl/curl.h>

#include "protocol/netgrab_order.h"  // NetgrabStatus

// The reasons shown on standard error; texts in messages.cpp.
enum NetgrabMessage {
  kMsgUsage,
  kMsgBadOption,
  kMsgNoOrderArgument,
  kMsgOrderUnreadable,
  kMsgOrderSyntax,
  kMsgOrderMissingField,
  kMsgBadProxyPort,
  kMsgRequestHeaderUnreadable,
  kMsgBadRequestHeaderLine,
  kMsgBadUrl,
  kMsgUnsupportedScheme,
  kMsgFtpNeedsProxy,
  kMsgHostNotFound,
  kMsgRefused,
  kMsgTimeout,
  kMsgTls,
  kMsgTooManyRedirects,
  kMsgRedirectNotFollowed,
  kMsgBadMethod,
  kMsgBodyWithoutPost,
  kMsgBadPinnedKey,
  kMsgBadLoginScheme,
  kMsgRequestBodyUnreadable,
  kMsgCookieJar,
  kMsgCookieJarWrite,
  kMsgCookieDirectory,
  kMsgNoCredentials,
  kMsgCertificateWrite,
  kMsgBodyCut,
  kMsgRatioCut,
  kMsgTimeCut,
  kMsgBodyWrite,
  kMsgHeaderWrite,
  kMsgDiskFull,  // the body or the header file found no room
  kMsgNoMemory,
  kMsgHeaderTooLong,
  kMsgTransfer,
};

// What became of a run: its exit status and, when there is one to show,
// the reason and its detail (a path, a URL, libcurl's words).
struct NetgrabOutcome {
  NetgrabStatus status = kStatusOk;
  bool hasMessage = false;
  NetgrabMessage message = kMsgTransfer;
  char detail[CURL_ERROR_SIZE + 64] = "";
};

// Sets the outcome to status with message and detail (null: none);
// returns status.
NetgrabStatus setOutcome(NetgrabOutcome* o, NetgrabStatus status, NetgrabMessage message,
                         const char* detail);

struct CurlFailure {
  NetgrabStatus status;
  NetgrabMessage message;
};

// What a failed transfer means to the browser.
CurlFailure classifyCurlError(CURLcode code);
