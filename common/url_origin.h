// Who a URL belongs to: its origin (scheme, host and port) as browsers
// compare them, the host as the user is shown it, and the Referer a request
// may carry by the default policy of browsers (strict-origin-when-cross-
// origin). Both the browser and the fetch program use these, so a login, a
// trusted key and a Referer are judged the same on both sides of the order.
#pragma once
#include <cstddef>

enum {
  kOriginSchemeField = 16,  // longer: no scheme the fetch program speaks
  kOriginHostField = 256,   // a DNS name is at most 253 characters
};

struct UrlOrigin {
  char scheme[kOriginSchemeField];  // lower case
  char host[kOriginHostField];      // lower case; an IPv6 address keeps its brackets
  unsigned port;                    // as written, else the scheme's default (0: none known)
  bool portWritten;                 // a port other than the default was written
};

// The origin of url ("scheme://[user@]host[:port]..."); false when url has
// no scheme, no host, a port that is not a number in 1-65535, or parts too
// long for the record. The user-info part is never the host.
bool urlOriginOf(const char* url, UrlOrigin* out);

// True when both parse and have the same scheme, host and port.
bool sameUrlOrigin(const char* a, const char* b);

// "scheme://host" with ":port" when it is not the scheme's default, into
// out; false when url has no origin or it does not fit. The form a login
// or a trusted key is kept under.
bool originText(const char* url, char* out, size_t size);

// "host" or "host:port" (the port only when it is not the scheme's
// default): what a question about the server shows the user, every byte
// outside printable ASCII as %XX.
bool shownHost(const char* url, char* out, size_t size);

// The Referer for a request of target made from the page at referrer,
// into out; false when none goes (an empty out). Never the user name and
// password, never the fragment; to another origin only
// "scheme://host[:port]/"; nothing from https to anything but https;
// nothing from a page without a host (file:, a saved response).
bool refererFor(const char* referrer, const char* target, char* out, size_t size);
