// An order line, refused whole when its value would break the line.
#include "protocol/order_lines.h"

#include <cstring>

#include "platform/textstream.h"

int writeOrderLine(TextStream* order, const char* name, const char* value) {
  // A line break would start a field of its own; 1Ah ends a text-mode file.
  if (strpbrk(value, "\r\n\x1A")) return -1;
  return textPrintf(order, "%s: %s\n", name, value) < 0 ? -1 : 0;
}
