// Anchor rows by fragment: names compared decoded, the first of a name
// wins, a page without the file or the name has none.
#include "tabiro/core/page/fragments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/scratch_dir.h"
#include "tabiro/core/base/document_record.h"

namespace {

TEST(Fragments, AnchorRows) {
  ScratchDir dir;
  // As the converter writes it: names in the page's bytes, percent-encoded.
  std::string anchors = dir.write("anchors", "0 top\n3 sec%201\n5 ftn.1\n7 %E6%97%A5\n9 ftn.1\n12 ftn.10\n");
  Document doc{};
  doc.kind = kHtmlDocument;
  snprintf(doc.anchorsPath, sizeof doc.anchorsPath, "%s", anchors.c_str());
  struct { const char* fragment; long row; } cases[] = {
      {"top", 0}, {"sec%201", 3}, {"sec 1", 3}, {"ftn.1", 5}, {"ftn.10", 12},
      {"%E6%97%A5", 7}, {"\xE6\x97\xA5", 7}, {"%e6%97%a5", 7},
      {"ftn", -1}, {"Top", -1}, {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(anchorRow(&doc, c.fragment), c.row) << c.fragment;
  doc.anchorsPath[0] = '\0';
  EXPECT_EQ(anchorRow(&doc, "top"), -1);  // the converter wrote none
  doc.kind = kTextDocument;
  snprintf(doc.anchorsPath, sizeof doc.anchorsPath, "%s", anchors.c_str());
  EXPECT_EQ(anchorRow(&doc, "top"), -1);
}

}  // namespace
