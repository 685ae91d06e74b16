// A fetch's rounds of logins and keys: a challenge answered by a kept
// login or a typed one, a login sent on to the server a redirect led to,
// a key the user trusts for the run.
#include "tabiro/core/fetch/trust_rounds.h"

#include <cstring>

#include "platform/bounded.h"
#include "platform/work_names.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/netgrab_reports.h"

namespace {

// A fetch asks again after each login or key the user gives; a login kept
// for the run is sent without asking, so two servers that send each other
// a kept login's challenge in turn are stopped after this many rounds.
constexpr int kTrustRoundsMax = 8;

void wipeLogin(FetchTrust* t) {
  memset(t->login, 0, sizeof t->login);
  t->loginTyped = false;
}

// A challenge from another server than the one asked (a redirect led
// there): the login goes to that URL alone, by GET, as the body was meant
// for the URL the form named. The login sent so far got past its own
// server, which sent the fetch on.
bool retarget(FetchTrust* t, const HistoryItem* asked, const char* answered, const char* origin) {
  if (t->login[0]) keepLogin(t->origin, t->realm, t->login);
  wipeLogin(t);
  HistoryItem* retry = makePostItem(answered, asked->referrer, nullptr);
  if (!retry) return false;
  releaseHistoryItem(t->retry);
  t->retry = retry;
  boundedCopy(t->origin, sizeof t->origin, origin);
  t->pin = keptPin(t->origin);
  return true;
}

bool answerChallenge(FetchTrust* t, const HistoryItem* asked, const LoginChallenge& c) {
  // The server that asked is the one that answered 401: the last of the
  // redirects, which the fetch program names.
  const char* answered = c.url ? c.url : asked->url;
  char origin[kTrustOriginField];
  if (!urlOrigin(answered, origin, sizeof origin)) return false;
  if (strcmp(origin, t->origin) != 0 && (!c.url || !retarget(t, asked, c.url, origin))) return false;
  bool refused = t->login[0] != '\0';  // a login was sent and did not get past
  if (refused && !t->loginTyped) forgetLogin(t->origin, c.realm);
  const char* kept = refused ? nullptr : keptLogin(t->origin, c.realm);
  boundedCopy(t->realm, sizeof t->realm, c.realm);
  t->scheme = c.scheme;
  if (kept) {
    boundedCopy(t->login, sizeof t->login, kept);
    t->loginTyped = false;
    return true;
  }
  t->loginTyped = true;
  return askLogin(answered, c.realm, refused, t->login, sizeof t->login);
}

}  // namespace

bool startTrust(FetchTrust* t, const char* url) {
  memset(t, 0, sizeof *t);
  bool trusted = urlOrigin(url, t->origin, sizeof t->origin);
  t->pin = trusted ? keptPin(t->origin) : nullptr;
  return trusted;
}

bool loginWanted(FetchTrust* t, const HistoryItem* asked) {
  LoginChallenge c;
  if (!loginChallenge(workPath(kResponseName), &c)) return false;
  bool wanted = ++t->rounds <= kTrustRoundsMax && answerChallenge(t, asked, c);
  releaseLoginChallenge(&c);
  // A login the server still refuses is not kept as one that got past.
  if (!wanted) wipeLogin(t);
  return wanted;
}

bool trustWanted(FetchTrust* t) {
  char key[kPinField];
  if (t->pin || !reportedPin(workPath(kCertificateName), key, sizeof key)) return false;
  char reason[kReasonField];
  readFetchReason(reason, sizeof reason);
  if (!offerTrust(reason, workPath(kCertificateName))) return false;
  keepPin(t->origin, key);
  t->pin = keptPin(t->origin);
  return t->pin != nullptr;
}

void endTrust(FetchTrust* t) {
  releaseHistoryItem(t->retry);
  memset(t, 0, sizeof *t);
}

void keepPassedLogin(const FetchTrust* t) {
  if (t->login[0]) keepLogin(t->origin, t->realm, t->login);
}
