// The browser's own URLs, read by prefix: the number after a numbered
// prefix is decimal, whole and small.
#include "tabiro/core/base/own_urls.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

const char kHistoryListUrl[] = "tabiro://history";
const char kLinkListUrl[] = "tabiro://links";
const char kScreenListUrl[] = "tabiro://screens";

namespace {

constexpr char kScheme[] = "tabiro:";

struct OwnForm {
  const char* text;  // in lower case, compared in any case
  OwnUrlKind kind;
  bool numbered;     // the text is a prefix and a number follows
};

constexpr OwnForm kForms[] = {
    {"tabiro://history/", OwnUrlKind::kHistoryEntry, true},
    {"tabiro://screen/", OwnUrlKind::kScreen, true},
    {"tabiro://bookmarks", OwnUrlKind::kBookmarks, false},
    {kHistoryListUrl, OwnUrlKind::kList, false},
    {kLinkListUrl, OwnUrlKind::kList, false},
    {kScreenListUrl, OwnUrlKind::kList, false},
};

// A history has at most 16 slots and the screens 16: more digits are no
// number of ours.
constexpr int kNumberDigitsMax = 4;

bool readNumber(const char* p, int* out) {
  int value = 0, digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > kNumberDigitsMax) return false;
    value = value * 10 + (*p - '0');
  }
  *out = value;
  return digits > 0 && *p == '\0';
}

}  // namespace

bool isOwnUrl(const char* url) { return url && strncasecmp(url, kScheme, sizeof kScheme - 1) == 0; }

OwnUrl parseOwnUrl(const char* url) {
  if (!isOwnUrl(url)) return OwnUrl{OwnUrlKind::kNone, 0};
  for (const OwnForm& form : kForms) {
    size_t n = strlen(form.text);
    if (strncasecmp(url, form.text, n) != 0) continue;
    int number = 0;
    if (form.numbered ? readNumber(url + n, &number) : url[n] == '\0') return OwnUrl{form.kind, number};
  }
  return OwnUrl{OwnUrlKind::kNone, 0};
}

void ownNumberedUrl(OwnUrlKind kind, int number, char* out, size_t size) {
  const char* prefix = kind == OwnUrlKind::kScreen ? "tabiro://screen/" : "tabiro://history/";
  snprintf(out, size, "%s%d", prefix, number);
}
