// The logins and keys of one fetch: what it may send beside its order
// after asking the user, round by round, kept for the run when they got
// past (fetch_trust.h keeps them).
#pragma once

#include "platform/limits.h"
#include "tabiro/core/fetch/fetch_trust.h"

struct HistoryItem;

// What a fetch may send beside its order after asking the user.
struct FetchTrust {
  char origin[kTrustOriginField];  // of the URL the order asks for: the only one that gets these
  char realm[kRealmField];
  char login[kLoginLineField];  // "user:password", or "" for none
  const char* scheme;           // the challenge's, "Basic" or "Digest"
  bool loginTyped;              // asked this time, not one kept
  const char* pin;              // the key trusted for the origin, or null
  HistoryItem* retry;           // owned: the URL a redirect led to that asked for the login
  int rounds;
};

// A fetch of url begins: nothing given yet, the key kept for its origin
// pinned. False when url has no origin a login or a key could be kept for.
bool startTrust(FetchTrust* t, const char* url);
// After a response: true when it asked for a login and one is to be sent
// (kept for the realm, or typed now) to the server that asked; false
// shows the response as it is.
bool loginWanted(FetchTrust* t, const HistoryItem* asked);
// After a TLS failure: true when the user trusts the key the fetch
// program reported for this run.
bool trustWanted(FetchTrust* t);
// A login that got past the challenge is kept for its realm this run.
void keepPassedLogin(const FetchTrust* t);
// Forgets what the fetch was given, the secrets first.
void endTrust(FetchTrust* t);
