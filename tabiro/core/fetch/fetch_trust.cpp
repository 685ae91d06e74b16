// Logins and trusted keys of one run, and the questions that give them.
// The secrets live only here and in the pipe to the fetch program.
#include "tabiro/core/fetch/fetch_trust.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "common/installed.h"
#include "common/url_origin.h"
#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/limits.h"
#include "platform/textstream.h"
#include "protocol/netgrab_order.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/dialogs.h"

namespace {

TrustStore& store() { return currentTrustStore(); }

constexpr int kStatusUnauthorized = 401;

void wipe(void* p, size_t n) {
  // volatile, so the compiler keeps a write nothing reads afterwards.
  volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
  while (n--) *b++ = 0;
}

// The status code of a header file's first line, or -1.
int statusOf(const char* line) {
  if (strncmp(line, "HTTP/", 5) != 0) return -1;
  const char* blank = strchr(line, ' ');
  return blank ? atoi(blank + 1) : -1;
}

// The realm parameter of a challenge ("" when it has none).
void realmOf(const char* challenge, char* realm, size_t size) {
  realm[0] = '\0';
  const char* p = strcasestr(challenge, "realm=");
  if (!p) return;
  p += 6;
  bool quoted = *p == '"';
  if (quoted) ++p;
  size_t n = quoted ? strcspn(p, "\"") : strcspn(p, ", \t");
  if (n >= size) n = size - 1;
  memcpy(realm, p, n);
  realm[n] = '\0';
}

// The scheme a challenge names, when it is one the fetch program answers.
const char* loginSchemeOf(const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  for (const char* scheme : {kNetgrabBasic, kNetgrabDigest}) {
    size_t n = strlen(scheme);
    if (strncasecmp(value, scheme, n) == 0 && (!value[n] || value[n] == ' ' || value[n] == '\t'))
      return scheme;
  }
  return nullptr;
}

template <typename Entry, int N>
Entry* findEntry(Entry (&entries)[N], bool (*matches)(const Entry&, const char*, const char*),
                 const char* a, const char* b) {
  for (Entry& e : entries)
    if (matches(e, a, b)) return &e;
  return nullptr;
}

bool loginMatches(const KeptLogin& e, const char* origin, const char* realm) {
  return e.line[0] && strcmp(e.origin, origin) == 0 && strcmp(e.realm, realm) == 0;
}

bool pinMatches(const KeptPin& e, const char* origin, const char*) {
  return e.key[0] && strcmp(e.origin, origin) == 0;
}

const char kProgramPrefix[] = "netgrab: ";  // the fetch program's name before its reason
const char kPinLabel[] = "Pinned-Key: ";
constexpr int kReportLineField = kRowTextField;  // a line is shown on one row

// The certificate report as the question shows it: its names and dates
// with control bytes spelled, and its key.
struct TrustReport {
  char lines[kTrustRowsMax][kReportLineField];
  char pin[kPinField] = "";
};

void readReport(const char* reportPath, TrustReport* report, TrustQuestion* q) {
  TextStream* in = textOpen(reportPath, "r");
  size_t length = 0;
  char* line;
  while (in && (line = textReadLine(in, &length)) != nullptr) {
    char shown[kReportLineField];
    visibleText(line, shown, sizeof shown);
    free(line);
    if (strncmp(shown, kPinLabel, sizeof kPinLabel - 1) == 0) {
      boundedCopy(report->pin, sizeof report->pin, shown + sizeof kPinLabel - 1);
    } else if (q->lineCount < kTrustRowsMax) {
      char* kept = report->lines[q->lineCount];
      boundedCopy(kept, kReportLineField, shown);
      q->lines[q->lineCount++] = kept;
    }
  }
  if (in) textClose(in);
  q->pin = report->pin;
}

}  // namespace

void wipeTrustStore(TrustStore* s) { wipe(s, sizeof *s); }

bool urlOrigin(const char* url, char* out, size_t size) { return originText(url, out, size); }

namespace {

// The value of a "Name: value" line when it has that name, else null.
const char* headerValue(const char* line, const char* name) {
  size_t n = strlen(name);
  if (strncasecmp(line, name, n) != 0 || line[n] != ':') return nullptr;
  const char* value = line + n + 1;
  while (*value == ' ' || *value == '\t') ++value;
  return value;
}

// A challenge line's scheme and realm, the strongest one so far kept.
void takeChallenge(const char* value, LoginChallenge* out) {
  const char* named = value ? loginSchemeOf(value) : nullptr;
  if (!named || (out->scheme && named != kNetgrabDigest)) return;
  realmOf(value, out->realm, sizeof out->realm);
  out->scheme = named;
}

}  // namespace

bool loginChallenge(const char* headerPath, LoginChallenge* out) {
  *out = LoginChallenge{};
  TextStream* in = textOpen(headerPath, "r");
  if (!in) return false;
  size_t length = 0;
  char* line = textReadLine(in, &length);
  bool asked = line && statusOf(line) == kStatusUnauthorized;
  free(line);
  while (asked && (line = textReadLine(in, &length)) != nullptr) {
    const char* url = headerValue(line, "X-Real-URI");
    if (url && !out->url) {
      memmove(line, url, strlen(url) + 1);
      out->url = line;
      continue;
    }
    takeChallenge(headerValue(line, "WWW-Authenticate"), out);
    free(line);
  }
  textClose(in);
  if (!out->scheme) releaseLoginChallenge(out);
  return out->scheme != nullptr;
}

void releaseLoginChallenge(LoginChallenge* challenge) {
  free(challenge->url);
  *challenge = LoginChallenge{};
}

const char* keptLogin(const char* origin, const char* realm) {
  KeptLogin* e = findEntry(store().logins, loginMatches, origin, realm);
  return e ? e->line : nullptr;
}

void keepLogin(const char* origin, const char* realm, const char* line) {
  if (strlen(origin) >= kTrustOriginField) return;
  KeptLogin* e = findEntry(store().logins, loginMatches, origin, realm);
  if (!e) {
    e = &store().logins[store().nextLogin];
    store().nextLogin = (store().nextLogin + 1) % kLoginsMax;
  }
  wipe(e, sizeof *e);
  boundedCopy(e->origin, sizeof e->origin, origin);
  boundedCopy(e->realm, sizeof e->realm, realm);
  boundedCopy(e->line, sizeof e->line, line);
}

void forgetLogin(const char* origin, const char* realm) {
  if (KeptLogin* e = findEntry(store().logins, loginMatches, origin, realm)) wipe(e, sizeof *e);
}

const char* keptPin(const char* origin) {
  KeptPin* e = findEntry(store().pins, pinMatches, origin, nullptr);
  return e ? e->key : nullptr;
}

void keepPin(const char* origin, const char* key) {
  if (strlen(origin) >= kTrustOriginField) return;
  KeptPin* e = findEntry(store().pins, pinMatches, origin, nullptr);
  if (!e) {
    e = &store().pins[store().nextPin];
    store().nextPin = (store().nextPin + 1) % kPinsMax;
  }
  boundedCopy(e->origin, sizeof e->origin, origin);
  boundedCopy(e->key, sizeof e->key, key);
}

bool reportedPin(const char* reportPath, char* key, size_t size) {
  TextStream* in = textOpen(reportPath, "r");
  if (!in) return false;
  bool found = false;
  size_t length = 0;
  char* line;
  while (!found && (line = textReadLine(in, &length)) != nullptr) {
    if (strncmp(line, "Pinned-Key: sha256//", 20) == 0 && length - 12 < size) {
      boundedCopy(key, size, line + 12);
      found = true;
    }
    free(line);
  }
  textClose(in);
  return found;
}

bool askLogin(const char* url, const char* realm, bool refused, char* line, size_t size) {
  if (currentTrustStore().unattended) return false;
  char host[kTrustOriginField];
  if (!shownHost(url, host, sizeof host)) boundedCopy(host, sizeof host, "?");
  LoginAnswer answer;
  bool given = askUserAndPassword(LoginQuestion{host, realm, refused}, &answer);
  // A colon ends the user name for the fetch program: one cannot be part of it.
  if (given && strchr(answer.user, ':')) given = false;
  if (given) snprintf(line, size, "%s:%s", answer.user, answer.password);
  wipe(&answer, sizeof answer);
  return given;
}

bool offerTrust(const char* reason, const char* reportPath) {
  if (currentTrustStore().unattended) return false;
  const char* text = reason && *reason ? reason : tabiroText(kCertificateText);
  if (strncmp(text, kProgramPrefix, sizeof kProgramPrefix - 1) == 0)
    text += sizeof kProgramPrefix - 1;
  TrustQuestion q{text, {}, 0, nullptr};
  TrustReport report;
  readReport(reportPath, &report, &q);
  return askTrust(q);
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<TrustStore> gStore("browser record");

}  // namespace

TrustStore* useTrustStore(TrustStore* part) { return gStore.install(part); }
TrustStore& currentTrustStore() { return gStore.get(); }
