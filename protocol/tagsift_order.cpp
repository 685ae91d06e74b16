// The link extractor's order fields.
#include "protocol/tagsift_order.h"

#include "protocol/order_lines.h"

namespace {

constexpr bool rowsInFieldOrder(const SiftFieldRow* rows) {
  // A row left out is zero-filled and its null name stops the build, so siftFieldName can index by
  // field without a search.
  for (int i = 0; i < kSiftFieldCount; ++i)
    if (rows[i].field != i || rows[i].name == nullptr) return false;
  return true;
}

}  // namespace

constexpr SiftFieldRow kSiftFields[kSiftFieldCount] = {
    {kSiftTarget, "Target"},
    {kSiftBaseUri, "Base-URI"},
    {kSiftOutputPath, "Output-Path"},
    {kSiftFragmentOutput, "Fragment-Output"},
};
static_assert(rowsInFieldOrder(kSiftFields), "row i describes field i");

const char* siftFieldName(SiftField field) { return kSiftFields[field].name; }

// Returns writeOrderLine's -1 for a value holding CR, LF or 1Ah, with nothing written.
int writeSiftField(TextStream* order, SiftField field, const char* value) {
  return writeOrderLine(order, siftFieldName(field), value);
}
