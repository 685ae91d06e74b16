// Reading the order file: header-style lines through the field-list reader,
// the first empty line or the end of the file ending the order. Anything
// the reader refuses makes the whole order bad: a half-read order could
// send the body somewhere the browser never asked for.
#include "companions/netgrab/order.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/bytes.h"
#include "common/strings.h"
#include "platform/textstream.h"

namespace {

// Feeds every line of s to the reader; false on a line it refuses.
bool feedLines(TextStream* s, FieldReader* reader) {
  size_t length = 0;
  while (char* line = textReadLine(s, &length)) {
    int rc = strlen(line) == length ? addFieldLine(reader, trimRight(line))
                                    : kFieldBadLine;
    free(line);
    if (rc == kFieldEnd) return true;
    if (rc != kFieldTaken) return false;
  }
  return length != size_t(-1) && addFieldLine(reader, "") == kFieldEnd;
}

bool parsePort(const char* text, unsigned* port) {
  if (!text) return true;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text || *end || v < 1 || v > 65535) return false;
  *port = unsigned(v);
  return true;
}

const char* nonEmpty(const char* value) {
  return value && *value ? value : nullptr;
}

bool headerValueOk(const char* value) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p)
    if ((*p < 0x20 && *p != '\t') || *p == 0x7F) return false;
  return true;
}

bool parseLoginScheme(const char* text, LoginScheme* scheme) {
  if (!text) return true;
  if (!strcasecmp(text, "Basic")) *scheme = kLoginBasic;
  else if (!strcasecmp(text, "Digest")) *scheme = kLoginDigest;
  else return false;
  return true;
}

bool parseMethod(const char* text, RequestMethod* method) {
  if (!text) return true;
  if (!strcasecmp(text, "GET")) *method = kMethodGet;
  else if (!strcasecmp(text, "POST")) *method = kMethodPost;
  else return false;
  return true;
}

void takePaths(Order* order) {
  FieldList* const* h = &order->fields;
  order->uri = nonEmpty(findField(h, "uri"));
  order->bodyPath = nonEmpty(findField(h, "response-entity-body"));
  order->headerPath = nonEmpty(findField(h, "response-header"));
  order->proxy = nonEmpty(findField(h, "proxy"));
  order->requestHeaderPath = nonEmpty(findField(h, "request-header"));
  order->requestBodyPath = nonEmpty(findField(h, "request-body"));
  order->requestBodyType = nonEmpty(findField(h, "request-content-type"));
  order->errorPath = nonEmpty(findField(h, "error-output"));
  order->certificatePath = nonEmpty(findField(h, "certificate-output"));
  order->pinnedKey = nonEmpty(findField(h, "pinned-key"));
  order->sessionCookiePath = nonEmpty(findField(h, "session-cookie-jar"));
}

// The first rule the order breaks, or kMsgTransfer when it breaks none.
NetgrabMessage orderFault(Order* order) {
  FieldList* const* h = &order->fields;
  if (!order->uri || !order->bodyPath || !order->headerPath) return kMsgOrderMissingField;
  if (order->proxy && !parsePort(findField(h, "proxy-port"), &order->proxyPort))
    return kMsgBadProxyPort;
  if (!parseMethod(nonEmpty(findField(h, "request-method")), &order->method))
    return kMsgBadMethod;
  // A body on a GET would be dropped by most servers: a mistake of the writer.
  if (order->method != kMethodPost && (order->requestBodyPath || order->requestBodyType))
    return kMsgBodyWithoutPost;
  if (order->pinnedKey && !pinnedKeyOk(order->pinnedKey)) return kMsgBadPinnedKey;
  if (!parseLoginScheme(nonEmpty(findField(h, "login-scheme")), &order->loginScheme))
    return kMsgBadLoginScheme;
  // The type becomes a header line: the same rule as the request header file.
  if (order->requestBodyType && !headerValueOk(order->requestBodyType))
    return kMsgBadRequestHeaderLine;
  return kMsgTransfer;
}

int takeFields(Order* order, NetgrabMessage* why) {
  takePaths(order);
  NetgrabMessage fault = orderFault(order);
  if (fault == kMsgTransfer) return 0;
  *why = fault;
  return -1;
}

bool isBase64Char(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '/';
}

// RFC 9110 token characters.
bool isTokenChar(unsigned char c) {
  return c > 0x20 && c < 0x7F && !strchr("\"(),/:;<=>?@[\\]{}", c);
}

}  // namespace

bool pinnedKeyOk(const char* value) {
  static const char kPrefix[] = "sha256//";
  // 32 bytes in base64: 43 characters and one "=".
  const size_t kDigits = 43;
  if (strncmp(value, kPrefix, sizeof kPrefix - 1)) return false;
  const char* p = value + sizeof kPrefix - 1;
  for (size_t i = 0; i < kDigits; ++i)
    if (!isBase64Char(p[i])) return false;
  return strcmp(p + kDigits, "=") == 0;
}

int readOrder(const char* path, Order* order, NetgrabMessage* why) {
  *order = Order{};
  TextStream* s = textOpen(path, "r");
  if (!s) {
    *why = kMsgOrderUnreadable;
    return -1;
  }
  FieldReader reader{};
  if (openFieldList(&reader, &order->fields) != 0) {
    textClose(s);
    *why = kMsgNoMemory;
    return -1;
  }
  bool fed = feedLines(s, &reader);
  closeFieldReader(&reader);
  textClose(s);
  if (!fed) {
    *why = kMsgOrderSyntax;
    freeOrder(order);
    return -1;
  }
  if (takeFields(order, why) == 0) return 0;
  // The fields stay so that the reason can still reach Error-Output.
  FieldList* fields = order->fields;
  const char* errorPath = order->errorPath;
  *order = Order{};
  order->fields = fields;
  order->errorPath = errorPath;
  return -1;
}

void freeOrder(Order* order) {
  if (order->fields) freeFieldList(&order->fields);
  *order = Order{};
}

bool requestHeaderLineOk(const char* line, size_t length) {
  if (memchr(line, '\r', length) || memchr(line, '\n', length) ||
      memchr(line, '\0', length))
    return false;
  size_t n = 0;
  while (n < length && isTokenChar(line[n])) ++n;
  return n > 0 && n < length && line[n] == ':';
}

// curl drops a header given as "Name:" with nothing after it; "Name;" is
// its way of sending one with an empty value.
curl_slist* appendHeader(curl_slist* headers, char* line) {
  trimRight(line);
  char* colon = strchr(line, ':');
  if (*skipWhite(colon + 1) == '\0') {
    colon[0] = ';';
    colon[1] = '\0';
  }
  return curl_slist_append(headers, line);
}

int readRequestHeaders(const char* path, curl_slist** headers,
                       NetgrabMessage* why) {
  TextStream* s = textOpen(path, "r");
  if (!s) {
    *why = kMsgRequestHeaderUnreadable;
    return -1;
  }
  *why = kMsgBadRequestHeaderLine;
  bool ok = true;
  size_t length = 0;
  while (ok) {
    char* line = textReadLine(s, &length);
    if (!line) break;
    bool blank = *skipWhite(line) == '\0' && strlen(line) == length;
    ok = blank || requestHeaderLineOk(line, length);
    if (ok && !blank) {
      curl_slist* grown = appendHeader(*headers, line);
      if (!grown) *why = kMsgNoMemory;
      ok = grown != nullptr;
      if (grown) *headers = grown;
    }
    free(line);
  }
  if (length == size_t(-1)) {
    ok = false;
    *why = kMsgNoMemory;
  }
  textClose(s);
  if (ok) return 0;
  curl_slist_free_all(*headers);
  *headers = nullptr;
  return -1;
}

char* takeRequestHeader(curl_slist** headers, const char* name) {
  size_t n = strlen(name);
  char* value = nullptr;
  for (curl_slist** link = headers; *link;) {
    curl_slist* line = *link;
    // appendHeader wrote an empty value as "Name;".
    if (strncasecmp(line->data, name, n) != 0 || (line->data[n] != ':' && line->data[n] != ';')) {
      link = &line->next;
      continue;
    }
    if (!value) value = strdup(skipWhite(line->data + n + 1));
    *link = line->next;
    line->next = nullptr;
    curl_slist_free_all(line);
  }
  return value;
}
