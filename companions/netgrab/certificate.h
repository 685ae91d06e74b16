// A server certificate the chain check refused, told so that the user can
// trust it for one run: a second connection that checks the host name but
// not the chain, reads the certificate and sends nothing, then a file in
// the order's header style with the key's pin for Pinned-Key:
//
//     Pinned-Key: sha256//BASE64
//     Subject: CN = localhost
//     Issuer: CN = localhost
//     Start-Date: ...
//     Expire-Date: ...
#pragma once
#include <curl/curl.h>

#include <cstddef>

enum { kPinSize = 64 };  // "sha256//" and 44 base64 characters

// The sha256// pin of the public key of a PEM certificate into out.
// 0, or -1 when the text holds no certificate.
int pinOfPem(const char* pem, char* out, size_t size);

// probe is a fresh handle with the proxy and time-out options already set;
// it connects to url (TLS only, no request) and, when that works, the file
// is written at path. 0 when the file was written; -1 when no key could be
// read (the host name did not match, the connection failed) or the file
// could not be written. No file means there is nothing to trust.
int reportCertificate(CURL* probe, const char* url, const char* path);
