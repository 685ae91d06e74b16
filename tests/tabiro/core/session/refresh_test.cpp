// Which refresh a page shown is followed by: the converter's refresh line
// as the browser reads it, the delays it waits out, and the targets that
// would only show the same page again.
#include "tabiro/core/session/refresh.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"
#include "support/scratch_dir.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/screens.h"

namespace {

struct RefreshCase {
  const char* what;
  const char* line;      // the forms file's refresh line
  const char* pageUrl;   // the document's URL (after redirects)
  const char* askedUrl;  // the URL the screen loaded
  const char* target;    // null: not followed
  int delay;
};

// What refreshTarget answers for a page at pageUrl, loaded as askedUrl,
// whose forms file holds line: "delay target", or "-".
std::string answer(const ScratchDir& dir, const RefreshCase& c) {
  Document doc{};
  doc.kind = kHtmlDocument;
  doc.url = const_cast<char*>(c.pageUrl);
  std::string forms = dir.write("__FORM__", std::string(c.line) + "\n");
  snprintf(doc.formsPath, sizeof doc.formsPath, "%s", forms.c_str());
  Screen screen{};
  screen.document = &doc;
  screen.item = makeHistoryItem(c.askedUrl, nullptr);
  int delay = -1;
  char* target = refreshTarget(&screen, &delay);
  std::string out = target ? std::to_string(delay) + " " + target : "-";
  hostFree(target);
  releaseHistoryItem(screen.item);
  releaseFormSet(doc.forms);
  return out;
}

TEST(Refresh, FollowedOnlyWithinTheDelayAndToAnotherPage) {
  const RefreshCase cases[] = {
      {"at once", "refresh 0 url=http://h/next", "http://h/a", "http://h/a", "http://h/next", 0},
      {"the longest delay", "refresh 5 url=http://h/next", "http://h/a", "http://h/a",
       "http://h/next", 5},
      {"longer than that", "refresh 6 url=http://h/next", "http://h/a", "http://h/a", nullptr, 0},
      {"no delay given", "refresh - url=http://h/next", "http://h/a", "http://h/a", nullptr, 0},
      {"no URL", "refresh 0 url=", "http://h/a", "http://h/a", nullptr, 0},
      {"the page itself", "refresh 0 url=http://h/a", "http://h/a", "http://h/a", nullptr, 0},
      {"the page at a fragment", "refresh 0 url=http://h/a#end", "http://h/a", "http://h/a",
       nullptr, 0},
      {"the URL asked before a redirect", "refresh 1 url=http://h/old", "http://h/new",
       "http://h/old", nullptr, 0},
      {"another page at a fragment", "refresh 2 url=http://h/b#x", "http://h/a", "http://h/a",
       "http://h/b#x", 2},
      {"a field percent-encoded", "refresh 0 url=http://h/b%20c", "http://h/a", "http://h/a",
       "http://h/b c", 0},
  };
  ScratchDir dir;
  for (const RefreshCase& c : cases) {
    std::string expected = c.target ? std::to_string(c.delay) + " " + c.target : "-";
    EXPECT_EQ(answer(dir, c), expected) << c.what;
  }
}

}  // namespace
