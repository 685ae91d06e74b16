// Reading the order file: header-style lines through the field-list reader,
// the first empty line or the end of the file ending the order. Anything
// the reader refuses makes the whole order bad: a half-read order could
// send the body somewhere the browser never asked for.
#include "companions/netgrab/order.h"

#include <cstdlib>
#include <cstring>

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

int takeFields(Order* order, NetgrabMessage* why) {
  FieldList* const* h = &order->fields;
  order->uri = nonEmpty(findField(h, "uri"));
  order->bodyPath = nonEmpty(findField(h, "response-entity-body"));
  order->headerPath = nonEmpty(findField(h, "response-header"));
  order->proxy = nonEmpty(findField(h, "proxy"));
  order->requestHeaderPath = nonEmpty(findField(h, "request-header"));
  if (!order->uri || !order->bodyPath || !order->headerPath) {
    *why = kMsgOrderMissingField;
    return -1;
  }
  if (order->proxy && !parsePort(findField(h, "proxy-port"), &order->proxyPort)) {
    *why = kMsgBadProxyPort;
    return -1;
  }
  return 0;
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
  if (!fed) *why = kMsgOrderSyntax;
  if (!fed || takeFields(order, why) != 0) {
    freeOrder(order);
    return -1;
  }
  return 0;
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
  if (length == size_t(-1)) ok = false, *why = kMsgNoMemory;
  textClose(s);
  if (ok) return 0;
  curl_slist_free_all(*headers);
  *headers = nullptr;
  return -1;
}
