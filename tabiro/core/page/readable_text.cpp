// The TEXT kind's readable form, made once per document.
#include "tabiro/core/page/readable_text.h"

#include <strings.h>

#include "platform/text_code.h"
#include "platform/work_names.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/page/content_type.h"
#include "tabiro/core/page/prepared_files.h"
#include "tabiro/core/page/preparation_steps.h"
#include "tabiro/core/page/text_sniff.h"

namespace {

// A text a UTF-8 console pages as it is: UTF-8 by its look, and declared
// so or not at all (a text declared in another set is that set's, even
// where its bytes would pass for UTF-8).
bool pagedAsItIs(const Document* doc) {
  if (hostTextCode() != TextCode::kUtf8) return false;
  char charset[kCharsetLabelField];
  if (contentCharset(doc->contentType, charset, sizeof charset) && charset[0]) {
    bool utf8 = strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0 ||
                strcasecmp(charset, "us-ascii") == 0;
    if (!utf8) return false;
  }
  return fileHeadIsUtf8(doc->bodyPath);
}

}  // namespace

const char* readableText(Document* doc) {
  if (doc == nullptr || doc->kind != kTextDocument) return nullptr;
  if (!doc->prepared) {
    doc->prepared = true;
    // A text already in the console's code (moji's status kTextIsShiftJis,
    // or UTF-8 on a UTF-8 console) or a failure leaves no file.
    if (!pagedAsItIs(doc)) keepOutput(convertText(doc), kTextRenderingName, doc->textRenderingPath);
  }
  return doc->textRenderingPath[0] ? doc->textRenderingPath : doc->bodyPath;
}
