// Reading the order file: header-style lines through the field-list reader,
// the first empty line or the end of the file ending the order. Anything
// the reader refuses makes the whole order bad: a half-read order could
// send the body somewhere the browser never asked for.
#include "companions/netgrab/order.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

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

// The value the order gives field, empty or not; null when it has none.
const char* rawValue(const Order* order, NetgrabField field) {
  return findOrderField(&order->fields, netgrabFieldName(field));
}

// An empty value is no value.
const char* fieldValue(const Order* order, NetgrabField field) {
  const char* v = rawValue(order, field);
  return v && *v ? v : nullptr;
}

// Whether the row's check takes the value.
bool passes(NetgrabField field, const char* text) { return kNetgrabFields[field].check(text); }

bool readLoginScheme(const char* text, LoginScheme* scheme) {
  if (!text) return true;
  if (!passes(kNetgrabLoginScheme, text)) return false;
  *scheme = strcasecmp(text, kNetgrabBasic) == 0 ? kLoginBasic : kLoginDigest;
  return true;
}

bool readMethod(const char* text, RequestMethod* method) {
  if (!text) return true;
  if (!passes(kNetgrabRequestMethod, text)) return false;
  *method = strcasecmp(text, kNetgrabPost) == 0 ? kMethodPost : kMethodGet;
  return true;
}

// A port is read only beside a proxy; there an empty one is wrong too.
bool readPort(const char* text, unsigned* port) {
  if (!text) return true;
  if (!passes(kNetgrabProxyPort, text)) return false;
  *port = unsigned(strtol(text, nullptr, 10));
  return true;
}

void takePaths(Order* order) {
  order->uri = fieldValue(order, kNetgrabUri);
  order->bodyPath = fieldValue(order, kNetgrabResponseBody);
  order->headerPath = fieldValue(order, kNetgrabResponseHeader);
  order->proxy = fieldValue(order, kNetgrabProxy);
  order->requestHeaderPath = fieldValue(order, kNetgrabRequestHeader);
  order->requestBodyPath = fieldValue(order, kNetgrabRequestBody);
  order->requestBodyType = fieldValue(order, kNetgrabRequestContentType);
  order->errorPath = fieldValue(order, kNetgrabErrorOutput);
  order->certificatePath = fieldValue(order, kNetgrabCertificateOutput);
  order->pinnedKey = fieldValue(order, kNetgrabPinnedKey);
  order->sessionCookiePath = fieldValue(order, kNetgrabSessionCookieJar);
  order->notePath = fieldValue(order, kNetgrabNoteOutput);
}

bool missesRequiredField(const Order* order) {
  for (const NetgrabFieldRow& row : kNetgrabFields)
    if (row.required && !fieldValue(order, row.field)) return true;
  return false;
}

// The first rule the order breaks, or kMsgTransfer when it breaks none.
NetgrabMessage orderFault(Order* order) {
  if (missesRequiredField(order)) return kMsgOrderMissingField;
  if (order->proxy && !readPort(rawValue(order, kNetgrabProxyPort), &order->proxyPort))
    return kMsgBadProxyPort;
  if (!readMethod(fieldValue(order, kNetgrabRequestMethod), &order->method)) return kMsgBadMethod;
  // A body on a GET would be dropped by most servers: a mistake of the writer.
  if (order->method != kMethodPost && (order->requestBodyPath || order->requestBodyType))
    return kMsgBodyWithoutPost;
  if (order->pinnedKey && !passes(kNetgrabPinnedKey, order->pinnedKey)) return kMsgBadPinnedKey;
  if (!readLoginScheme(fieldValue(order, kNetgrabLoginScheme), &order->loginScheme))
    return kMsgBadLoginScheme;
  // The type becomes a header line: the same rule as the request header file.
  if (order->requestBodyType && !passes(kNetgrabRequestContentType, order->requestBodyType))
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

// RFC 9110 token characters.
bool isTokenChar(unsigned char c) {
  return c > 0x20 && c < 0x7F && !strchr("\"(),/:;<=>?@[\\]{}", c);
}

}  // namespace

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
