// The TEXT kind's readable form, made once per document; a large text's
// prefix first when its first screen is wanted before the whole.
#include "tabiro/core/page/readable_text.h"

#include <strings.h>

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "platform/work_names.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/content_type.h"
#include "tabiro/core/page/first_screen.h"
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

// The whole body converted, its rendering kept. A text already in the
// console's code (moji's status kTextInOutputCode) or a failure leaves
// no file.
void convertWhole(Document* doc) {
  bool converted = convertText(doc, doc->bodyPath) == TextConversion::kConverted;
  keepOutput(converted, kTextRenderingName, doc->textRenderingPath);
}

enum class Prefix {
  kNone,       // no prefix, or it could not be converted: the whole is converted now
  kConverted,  // its rendering is the document's until completeText
  kAsItIs,     // in the console's code: so is the whole, read in the same set
};

Prefix convertPrefix(Document* doc) {
  char charset[kCharsetLabelField], prefix[kPathField];
  contentCharset(doc->contentType, charset, sizeof charset);
  const char* name = uniqueWorkPath();
  if (!name) return Prefix::kNone;
  boundedCopy(prefix, sizeof prefix, name);
  if (!writeTextPrefix(doc->bodyPath, charset[0] ? charset : nullptr, prefix)) return Prefix::kNone;
  TextConversion how = convertText(doc, prefix);
  hostDelete(prefix);
  keepOutput(how == TextConversion::kConverted, kTextRenderingName, doc->textRenderingPath);
  if (how == TextConversion::kAsItIs) return Prefix::kAsItIs;
  return doc->textRenderingPath[0] ? Prefix::kConverted : Prefix::kNone;
}

const char* prepare(Document* doc, bool firstScreenFirst) {
  if (doc == nullptr || doc->kind != kTextDocument) return nullptr;
  if (!doc->prepared) {
    doc->prepared = true;
    if (!pagedAsItIs(doc)) {
      Prefix prefix = firstScreenFirst ? convertPrefix(doc) : Prefix::kNone;
      doc->restPending = prefix == Prefix::kConverted;
      if (prefix == Prefix::kNone) convertWhole(doc);
    }
  }
  if (!firstScreenFirst) completeText(doc);  // the whole text, never a prefix
  return doc->textRenderingPath[0] ? doc->textRenderingPath : doc->bodyPath;
}

}  // namespace

const char* readableText(Document* doc) { return prepare(doc, false); }

const char* readableTextFirstScreen(Document* doc) { return prepare(doc, true); }

int completeText(Document* doc) {
  if (!doc || doc->kind != kTextDocument || !doc->restPending) return 1;
  doc->restPending = false;
  // The prefix's rendering goes; the whole one takes a name of its own.
  hostDelete(doc->textRenderingPath);
  doc->textRenderingPath[0] = '\0';
  convertWhole(doc);
  return doc->textRenderingPath[0] ? 0 : -1;
}
