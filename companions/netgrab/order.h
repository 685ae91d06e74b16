// Reading the order file the browser writes (its fields:
// protocol/netgrab_order.h), and the request header file it names. Values
// point into the field list, which the Order owns.
#pragma once
#include <curl/curl.h>

#include "common/field_list.h"
#include "companions/netgrab/failure.h"
#include "protocol/netgrab_order.h"

enum RequestMethod { kMethodGet, kMethodPost };

// How a login is answered. Any waits for the server's challenge and takes
// the scheme it names (one request more); Basic is sent with the first
// request; Digest answers a Digest challenge only.
enum LoginScheme { kLoginAny, kLoginBasic, kLoginDigest };

struct Order {
  FieldList* fields = nullptr;
  const char* uri = nullptr;                // required
  const char* bodyPath = nullptr;           // Response-Entity-Body, required
  const char* headerPath = nullptr;         // Response-Header, required
  const char* proxy = nullptr;              // null: no proxy at all
  unsigned proxyPort = kNetgrabDefaultProxyPort;
  const char* requestHeaderPath = nullptr;  // null: nothing extra to send
  RequestMethod method = kMethodGet;        // Request-Method
  const char* requestBodyPath = nullptr;    // Request-Body; POST only
  const char* requestBodyType = nullptr;    // Request-Content-Type
  const char* errorPath = nullptr;          // Error-Output: the reason line
  const char* certificatePath = nullptr;    // Certificate-Output
  const char* pinnedKey = nullptr;          // Pinned-Key: sha256//BASE64
  const char* sessionCookiePath = nullptr;  // Session-Cookie-Jar
  const char* notePath = nullptr;           // Note-Output: what the fetch went without
  LoginScheme loginScheme = kLoginAny;      // Login-Scheme: Basic or Digest
};

// 0, or -1 with the reason in *why. A refused order keeps only its
// errorPath (when it was read whole and has one); freeOrder it either way.
int readOrder(const char* path, Order* order, NetgrabMessage* why);
void freeOrder(Order* order);

// The lines of the request header file as curl header lines, appended to
// *headers. 0, or -1 with the reason in *why (nothing appended that the
// caller must keep: *headers is freed and nulled).
int readRequestHeaders(const char* path, curl_slist** headers,
                       NetgrabMessage* why);

// Takes every line of that header name out of *headers; the first one's
// value (malloc'ed, the caller frees it), or null when there was none.
char* takeRequestHeader(curl_slist** headers, const char* name);

// True when line (length bytes) may be sent as a header: "Name: value"
// with a token name and no CR, LF or NUL anywhere.
bool requestHeaderLineOk(const char* line, size_t length);
