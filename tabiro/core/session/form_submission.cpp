// The submission's item: the body encoded in the form's character set, a
// GET's query after the action, a POST's body kept with the item.
#include "tabiro/core/session/form_submission.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/memory.h"
#include "platform/text_builder.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/form_encoding.h"
#include "tabiro/core/page/form_text.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"

namespace {

constexpr int kMaxPairs = 1024;  // more controls in one form than any page has

// A boundary no body holds by chance: the time and a counter in hex.
void makeBoundary(char* out, size_t size) {
  static unsigned counter = 0;
  snprintf(out, size, "----TabiroForm%08lx%04x", static_cast<unsigned long>(time(nullptr)),
           ++counter & 0xFFFF);
}

// The action without its query or fragment, then "?" and the query.
char* getUrl(const char* action, const FormBody& body) {
  TextBuilder t;
  builderPut(&t, action, strcspn(action, "?#"));
  builderPutByte(&t, '?');
  builderPut(&t, body.bytes, body.length);
  return builderTake(&t);
}

// The submission's item, or null with *note set when a named file
// cannot be sent or a page of the network aims it at a local file.
HistoryItem* submissionItem(const Document* doc, const FormInfo& form, const FormPair* pairs,
                            int count, const char** note) {
  if (localReach(doc->url, form.action, kReachByForm) == kReachRefused) {
    *note = tabiroText(kLocalRefusedText);
    return nullptr;
  }
  const char* charset = formCharset(&form);
  bool post = strcmp(form.method, "post") == 0;
  bool multipart = post && strncmp(form.enctype, "multipart/form-data", 19) == 0;
  FormBody body{};
  int rc;
  if (multipart) {
    char boundary[40];
    makeBoundary(boundary, sizeof boundary);
    rc = encodeMultipart(pairs, count, charset, boundary, &body);
  } else {
    rc = encodeUrlencoded(pairs, count, charset, &body);
  }
  if (rc == kFormFileUnreadable) *note = fileNote(body.unreadableFile, body.fileError);
  if (rc != kFormEncoded) return nullptr;
  HistoryItem* item = nullptr;
  if (post) {
    PostBody sent{body.type, body.bytes, body.length};
    item = makePostItem(form.action, doc->url, &sent);
  } else {
    char* url = getUrl(form.action, body);
    item = url ? makeHistoryItem(url, doc->url) : nullptr;
    hostFree(url);
  }
  releaseFormBody(&body);
  return item;
}

}  // namespace

bool submitForm(Screen* screen, FormSet* set, int form, const FormControl* submitter,
                const char** note) {
  if (form < 0 || form >= set->formCount || strcmp(set->forms[form].method, "dialog") == 0)
    return false;
  static FormPair pairs[kMaxPairs];
  int count = formPairs(set, form, submitter, pairs, kMaxPairs);
  if (count > kMaxPairs) return false;
  HistoryItem* item = submissionItem(screen->document, set->forms[form], pairs, count, note);
  if (!item) return false;
  loadItem(screen, item, 0);  // shows the answer when it is done
  releaseHistoryItem(item);
  return true;
}
