// Link list lines: the resolved link, then the line end; the fragment's
// line beside it.
#include "tagsift/link_list.h"

namespace {

void endLines(const LinkOutputs& out) {
  outputAppend(out.links, "\r\n", 2);
  if (out.fragments) outputAppend(out.fragments, "\r\n", 2);
}

}  // namespace

void writeLinkLine(const BaseUrl* base, const LinkOutputs& out, const char* value,
                   size_t length) {
  appendResolvedLink(base, out.links, out.fragments, value, length);
  endLines(out);
}

bool writeRefreshLine(const BaseUrl* base, const LinkOutputs& out, const char* content,
                      size_t length) {
  if (!appendResolvedRefresh(base, out.links, out.fragments, content, length)) return false;
  endLines(out);
  return true;
}
