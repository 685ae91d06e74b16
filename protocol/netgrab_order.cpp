// The order fields and exit statuses of netgrab, and the checks of the
// values that are more than a path or a URL.
#include "protocol/netgrab_order.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "protocol/order_lines.h"

namespace {

// Whole words compared without regard to case: "post" equals "POST", while "POSTS" and an empty
// value match neither.
bool oneOf(const char* value, const char* a, const char* b) {
  return strcasecmp(value, a) == 0 || strcasecmp(value, b) == 0;
}

constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Run by the compiler through the static_assert below. A row left out of the table is filled with
// zeros, so its field reads 0 and its name null; for row 0, where field 0 is right, only the name
// test catches it.
constexpr bool rowsInFieldOrder(const NetgrabFieldRow* rows) {
  for (int i = 0; i < kNetgrabFieldCount; ++i)
    if (rows[i].field != i || rows[i].name == nullptr) return false;
  return true;
}

}  // namespace

// An empty value leaves end at value, and "80x" leaves it at the "x"; both are refused. A number
// too long for a long comes back as LONG_MAX or LONG_MIN, which the range refuses without a look
// at errno.
bool netgrabPortOk(const char* value) {
  char* end = nullptr;
  long v = strtol(value, &end, 10);
  return end != value && *end == '\0' && v >= 1 && v <= 65535;
}

bool netgrabMethodOk(const char* value) { return oneOf(value, kNetgrabGet, kNetgrabPost); }

bool netgrabPinnedKeyOk(const char* value) {
  static const char kPrefix[] = "sha256//";
  // 32 bytes in base64: 43 digits and one "=".
  const size_t kDigits = 43;
  // The prefix must match in case, unlike the method and scheme words. sizeof counts the NUL,
  // hence the - 1.
  if (strncmp(value, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* p = value + sizeof kPrefix - 1;
  // The NUL is tested first because strchr also finds the terminator of kBase64Digits: without
  // that test a short value would pass as digits and the loop would read beyond its end.
  for (size_t i = 0; i < kDigits; ++i)
    if (p[i] == '\0' || !strchr(kBase64Digits, p[i])) return false;
  // All 43 digits are there by now, so p + kDigits is still inside the string. Comparing with "="
  // demands the padding and the end at once: 8 + 43 + 1 = 52 characters in all.
  return strcmp(p + kDigits, "=") == 0;
}

bool netgrabLoginSchemeOk(const char* value) {
  return oneOf(value, kNetgrabBasic, kNetgrabDigest);
}

bool netgrabHeaderValueOk(const char* value) {
  // Read as unsigned: where char is signed, bytes from 80h up would be negative, fall below 0x20
  // and be refused. An empty value passes.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p)
    if ((*p < 0x20 && *p != '\t') || *p == 0x7F) return false;
  return true;
}

// The extern declaration in the header gives this constexpr table its external linkage. A new
// field needs its row at the enum's position.
constexpr NetgrabFieldRow kNetgrabFields[kNetgrabFieldCount] = {
    {kNetgrabUri, "URI", true, nullptr, "the URL to fetch"},
    {kNetgrabResponseBody, "Response-Entity-Body", true, nullptr,
     "the file the decoded body is written to"},
    {kNetgrabResponseHeader, "Response-Header", true, nullptr,
     "the file the status line and headers are written to"},
    {kNetgrabProxy, "Proxy", false, nullptr, "the proxy's host; without it no proxy"},
    {kNetgrabProxyPort, "Proxy-Port", false, netgrabPortOk,
     "the proxy's port (default 8080)"},
    {kNetgrabRequestHeader, "Request-Header", false, nullptr,
     "a file of header lines, sent as they are; a\nReferer is cut at every hop as browsers cut it"},
    {kNetgrabErrorOutput, "Error-Output", false, nullptr,
     "the file of the reason line of a status of 2 or more"},
    {kNetgrabRequestMethod, "Request-Method", false, netgrabMethodOk, "GET (default) or POST"},
    {kNetgrabRequestBody, "Request-Body", false, nullptr,
     "the POST body file, sent as it is"},
    {kNetgrabRequestContentType, "Request-Content-Type", false, netgrabHeaderValueOk,
     "the POST body's type\n(default application/x-www-form-urlencoded)"},
    {kNetgrabSessionCookieJar, "Session-Cookie-Jar", false, nullptr,
     "with -j: session cookies are kept there\ninstead of in FILE"},
    {kNetgrabCertificateOutput, "Certificate-Output", false, nullptr,
     "on a certificate failure, the server's key\npin and names"},
    {kNetgrabPinnedKey, "Pinned-Key", false, netgrabPinnedKeyOk,
     "sha256//BASE64: trust that key only"},
    {kNetgrabLoginScheme, "Login-Scheme", false, netgrabLoginSchemeOk,
     "with -u: Basic goes with the first request,\nDigest answers a Digest challenge; "
     "without it\nthe server's challenge chooses, one request more"},
    {kNetgrabNoteOutput, "Note-Output", false, nullptr,
     "with -j: the reason line when the jar could\nnot be read or written (the page fetched\n"
     "without it, its status as ever)"},
};
static_assert(rowsInFieldOrder(kNetgrabFields), "row i describes field i");

constexpr NetgrabStatusRow kNetgrabStatuses[kNetgrabStatusCount] = {
    {kStatusOk, "a 2xx response"},
    {kStatusOtherHttp, "any other status (the body kept)"},
    {kStatusBadOrder, "bad command line or order file"},
    {kStatusHostNotFound, "host not found"},
    {kStatusRefused, "connection refused"},
    {kStatusTimeout, "timeout"},
    {kStatusTls, "TLS failure"},
    {kStatusTransfer, "other transfer failure"},
    {kStatusBodyCut, "body cut at the -m, -r or -T limit (the part that came kept)"},
};

const char* netgrabFieldName(NetgrabField field) { return kNetgrabFields[field].name; }

// The row's check is not run here: only a value that would break the line is refused, by
// writeOrderLine.
int writeNetgrabField(TextStream* order, NetgrabField field, const char* value) {
  return writeOrderLine(order, netgrabFieldName(field), value);
}

// A cut body counts, since the part that came is kept; 2 to 7 give false.
bool netgrabGaveResponse(int status) {
  return status == kStatusOk || status == kStatusOtherHttp || status == kStatusBodyCut;
}
