// The conversation with netgrab, defined once for the browser that writes
// it and netgrab that reads it: the order file's fields and netgrab's exit
// statuses. The order is header-style lines "Name: value" in text mode,
// ended by an empty line or the end of the file; names are read in any
// case. netgrab's -h text is made from these rows.
#pragma once

struct TextStream;

enum NetgrabField {
  kNetgrabUri,
  kNetgrabResponseBody,
  kNetgrabResponseHeader,
  kNetgrabProxy,
  kNetgrabProxyPort,
  kNetgrabRequestHeader,
  kNetgrabErrorOutput,
  kNetgrabRequestMethod,
  kNetgrabRequestBody,
  kNetgrabRequestContentType,
  kNetgrabSessionCookieJar,
  kNetgrabCertificateOutput,
  kNetgrabPinnedKey,
  kNetgrabLoginScheme,
  kNetgrabNoteOutput,
  kNetgrabFieldCount
};

struct NetgrabFieldRow {
  NetgrabField field;
  const char* name;                  // as the browser writes it
  bool required;                     // an order without it is refused
  bool (*check)(const char* value);  // null: any value on one line
  const char* help;                  // its line in netgrab -h
};

// Row i is field i.
extern const NetgrabFieldRow kNetgrabFields[kNetgrabFieldCount];
const char* netgrabFieldName(NetgrabField field);

// A resident netgrab's orders after its first (platform/resident_child.h
// carries them): these texts, in this order. The options are the ones the
// program gets as its argument; the login is "user:password" when they
// hold -u, else empty. The reply is the exit status a run would have had.
enum NetgrabRequestText {
  kNetgrabRequestOptions,
  kNetgrabRequestOrder,
  kNetgrabRequestLogin,
  kNetgrabRequestTexts
};

// The port when the order names a proxy without one.
constexpr unsigned kNetgrabDefaultProxyPort = 8080;
// The words Request-Method and Login-Scheme take (read in any case).
inline constexpr char kNetgrabGet[] = "GET";
inline constexpr char kNetgrabPost[] = "POST";
inline constexpr char kNetgrabBasic[] = "Basic";
inline constexpr char kNetgrabDigest[] = "Digest";
// The line of the response file, after X-Real-URI, that names the method
// of the request the answer came to, written for a POST order: GET when
// a redirect (301, 302, 303) turned the POST into one, else POST.
inline constexpr char kNetgrabRealMethod[] = "X-Real-Method";
// The body type of a POST whose order names none.
inline constexpr char kNetgrabDefaultBodyType[] = "application/x-www-form-urlencoded";

// The checks of the rows: a port of 1 to 65535; GET or POST; sha256// and
// the base64 form of 32 bytes; Basic or Digest; a header value without
// control bytes (it becomes a header line).
bool netgrabPortOk(const char* value);
bool netgrabMethodOk(const char* value);
bool netgrabPinnedKeyOk(const char* value);
bool netgrabLoginSchemeOk(const char* value);
bool netgrabHeaderValueOk(const char* value);

// Writes the field's order line (protocol/order_lines.h); 0, or -1.
int writeNetgrabField(TextStream* order, NetgrabField field, const char* value);

// netgrab's exit status. 0 and 1 mean a response came (1: its status was
// not 2xx, and the body is the server's page); 8 a response whose body
// was cut; every other status that no usable response came.
enum NetgrabStatus {
  kStatusOk = 0,          // a 2xx response, body complete
  kStatusOtherHttp = 1,   // any other status; the body is the server's page
  kStatusBadOrder = 2,    // command line, order file or request header file
  kStatusHostNotFound = 3,
  kStatusRefused = 4,
  kStatusTimeout = 5,
  kStatusTls = 6,         // the TLS handshake or the certificate failed
  kStatusTransfer = 7,    // any other failure of the transfer or the files
  kStatusBodyCut = 8,     // the body was cut at a limit (size, ratio, time)
  kNetgrabStatusCount
};

struct NetgrabStatusRow {
  NetgrabStatus status;
  const char* help;  // its line in netgrab -h
};

// Row i is status i.
extern const NetgrabStatusRow kNetgrabStatuses[kNetgrabStatusCount];

// True for the statuses after which a response file stands: 0, 1 and 8.
bool netgrabGaveResponse(int status);
