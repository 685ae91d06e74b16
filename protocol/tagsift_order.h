// The conversation with the link extractor, defined once for the browser
// that writes the order and TAGSIFT that reads it ("tagsift @ORDERFILE";
// its lines: protocol/order_lines.h). Without an order, the command line
// names the page and its base URL.
#pragma once

struct TextStream;

enum SiftField {
  kSiftTarget,          // the page to mark
  kSiftBaseUri,         // the URL its relative links resolve against
  kSiftOutputPath,      // the prefix of the outputs' paths ("" by default)
  kSiftFragmentOutput,  // where each link's fragment goes; none: nowhere
  kSiftFieldCount
};

struct SiftFieldRow {
  SiftField field;
  const char* name;  // as the browser writes it
};

// Row i is field i.
extern const SiftFieldRow kSiftFields[kSiftFieldCount];
const char* siftFieldName(SiftField field);

// Writes the field's order line; 0, or -1.
int writeSiftField(TextStream* order, SiftField field, const char* value);
