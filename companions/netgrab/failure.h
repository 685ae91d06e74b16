// Exit statuses of netgrab and the one-line reasons that go with them.
// The browser reads 0 and 1 as "a response came"; everything else means
// no usable response.
#pragma once
#include <curl/curl.h>

enum NetgrabStatus {
  kStatusOk = 0,          // a 2xx response, body complete
  kStatusOtherHttp = 1,   // any other status; the body is the server's page
  kStatusBadOrder = 2,    // command line, order file or request header file
  kStatusHostNotFound = 3,
  kStatusRefused = 4,
  kStatusTimeout = 5,
  kStatusTls = 6,
  kStatusTransfer = 7,    // any other failure of the transfer or the files
  kStatusBodyCut = 8,     // the body was cut at a limit (size, ratio, time)
};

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
  kMsgCookieDirectory,
  kMsgNoCredentials,
  kMsgCertificateWrite,
  kMsgBodyCut,
  kMsgRatioCut,
  kMsgTimeCut,
  kMsgBodyWrite,
  kMsgHeaderWrite,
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
