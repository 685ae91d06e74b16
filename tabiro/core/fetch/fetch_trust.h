// What the user lets the fetch program use for one run and never writes
// anywhere: the logins given for a host and realm after a 401, and the
// certificate keys trusted for a host after a TLS failure. The browser
// record holds the store; closing the browser wipes it.
#pragma once
#include <cstddef>

enum {
  kTrustOriginField = 256,  // scheme://host:port, longer ones are not kept
  kRealmField = 128,
  kLoginLineField = 512,    // "user:password" as netgrab reads it
  kPinField = 64,           // "sha256//" and 44 base64 characters
  // A run keeps the latest 16 of each, the oldest giving way: a user
  // logs in to a few places in one run, and a page that asks again is
  // only asked again.
  kLoginsMax = 16,
  kPinsMax = 16,
};

struct KeptLogin {
  char origin[kTrustOriginField];
  char realm[kRealmField];
  char line[kLoginLineField];  // "" for an empty slot
};

struct KeptPin {
  char origin[kTrustOriginField];
  char key[kPinField];  // "" for an empty slot
};

struct TrustStore {
  KeptLogin logins[kLoginsMax];
  KeptPin pins[kPinsMax];
  int nextLogin, nextPin;  // the slot written next, oldest first
  // No one to ask (a run that writes its page out): a login asked for is
  // not given, so the 401 is the page, and a key that failed is not trusted.
  bool unattended;
};

// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
TrustStore* useTrustStore(TrustStore* part);
TrustStore& currentTrustStore();
// Overwrites every secret the store holds.
void wipeTrustStore(TrustStore* store);

// The origin of url ("scheme://host", ":port" only when it is not the
// scheme's default, in lower case, never the user-info part) into out;
// false when url has none or it does not fit. Logins and keys are kept
// under it.
bool urlOrigin(const char* url, char* out, size_t size);

// A response that asks for a login, and who asked.
struct LoginChallenge {
  char realm[kRealmField];  // "" when it names none
  // "Basic" or "Digest", as the fetch program's Login-Scheme takes it;
  // Digest is chosen when both are offered, so no password goes out in
  // the clear that need not.
  const char* scheme;
  // The URL that answered (the X-Real-URI the fetch program writes after
  // redirects), or null when the file names none. Owned (free).
  char* url;
};

// A response header file that asks for a login: status 401 with a Basic
// or Digest challenge. True with *out filled; releaseLoginChallenge it.
bool loginChallenge(const char* headerPath, LoginChallenge* out);
void releaseLoginChallenge(LoginChallenge* challenge);

// The login line kept for origin and realm, or null.
const char* keptLogin(const char* origin, const char* realm);
void keepLogin(const char* origin, const char* realm, const char* line);
void forgetLogin(const char* origin, const char* realm);
// The key trusted for origin this run, or null.
const char* keptPin(const char* origin);
void keepPin(const char* origin, const char* key);

// The Pinned-Key line of a certificate report into key; false when the
// file is missing or names no key (nothing to trust).
bool reportedPin(const char* reportPath, char* key, size_t size);

// The questions, handed to the viewer's dialogs (tabiro/viewer/dialogs.h).
// askLogin: the user name, then the password, into line as
// "user:password"; false when either is left with ESC or the name holds a
// colon. The user-name prompt names the server that asked (host, and port
// when it is not the default) before its realm, so a realm cannot pass
// for another host; refused: the server turned the last login down.
// offerTrust: the reason (the fetch program's name taken off), the
// certificate's subject, issuer and dates and the key that would be
// trusted, from the report; true only for y. Both answer no at once in an
// unattended run.
bool askLogin(const char* url, const char* realm, bool refused, char* line, size_t size);
bool offerTrust(const char* reason, const char* reportPath);
