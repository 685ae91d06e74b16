// What netgrab will send: which schemes it fetches, and URLs made safe for
// the request line.
#pragma once

enum UrlScheme { kSchemeOther, kSchemeHttp, kSchemeHttps, kSchemeFtp };

// The scheme of url, letters compared without regard to case.
UrlScheme urlScheme(const char* url);

// http and https always; ftp only through a proxy (the answer must come
// as an HTTP response for the browser to read it). Also the rule for
// following a redirect, so a server can never send netgrab to file: or
// any other scheme.
bool schemeAllowed(const char* url, bool viaProxy);

// A malloc'ed copy of url with every control byte, space and byte of 80h
// and above after the host percent-encoded (Shift_JIS file names in links,
// hand-typed blanks); an existing %XX stays as it is. Null when memory
// runs out.
char* encodeUrlForSending(const char* url);
