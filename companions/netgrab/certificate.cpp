/*
 * Connects to a server with curl and writes a small text file about the certificate it shows: the
 * pin of its public key, then its names and dates. reportCertificate runs the connection and takes
 * the PEM text from curl's certificate information, pinOfPem turns that into the pin, and
 * writeReport writes the file. The file is opened only once the pin is known, so a failed
 * connection leaves an earlier report as it was.
 */
#include "companions/netgrab/certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/textstream.h"

namespace {

const char kPinPrefix[] = "sha256//";
const int kSha256Size = 32;

// The DER form of the certificate's SubjectPublicKeyInfo, hashed: the
// value curl's key pinning compares.
bool hashPublicKey(X509* cert, unsigned char* digest) {
  // This pointer belongs to cert and is not freed here. The buffer i2d_X509_PUBKEY allocates,
  // because der starts as null, is ours to free.
  X509_PUBKEY* key = X509_get_X509_PUBKEY(cert);
  unsigned char* der = nullptr;
  int n = key ? i2d_X509_PUBKEY(key, &der) : -1;
  if (n <= 0) return false;
  unsigned int size = 0;
  bool ok = EVP_Digest(der, size_t(n), digest, &size, EVP_sha256(), nullptr) == 1 &&
            size == kSha256Size;
  OPENSSL_free(der);
  return ok;
}

// The certificate information curl gives is "Name:value" texts; the first
// certificate is the server's own.
const char* certField(const curl_certinfo* info, const char* name) {
  // The result points into info, so it lasts no longer than that. The colon must follow the name
  // at once, so a longer field name with the same beginning does not match.
  if (!info || info->num_of_certs < 1) return nullptr;
  size_t n = strlen(name);
  for (const curl_slist* s = info->certinfo[0]; s; s = s->next)
    if (!strncasecmp(s->data, name, n) && s->data[n] == ':') return s->data + n + 1;
  return nullptr;
}

// Values come from the server: control bytes become blanks, and a value
// ends at its first line end, so no line of the file is the server's.
void writeField(TextStream* s, const char* name, const char* value) {
  // A field curl did not give has no line in the report.
  if (!value) return;
  textPrintf(s, "%s: ", name);
  for (const char* p = value; *p && *p != '\n' && *p != '\r'; ++p)
    textPutc(static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p, s);
  textPutc('\n', s);
}

int writeReport(const char* path, const char* pin, const curl_certinfo* info) {
  TextStream* s = textOpen(path, "w");
  if (!s) return -1;
  textPrintf(s, "Pinned-Key: %s\n", pin);
  writeField(s, "Subject", certField(info, "Subject"));
  writeField(s, "Issuer", certField(info, "Issuer"));
  writeField(s, "Start-Date", certField(info, "Start date"));
  writeField(s, "Expire-Date", certField(info, "Expire date"));
  return textClose(s);
}

}  // namespace

int pinOfPem(const char* pem, char* out, size_t size) {
  BIO* bio = BIO_new_mem_buf(pem, -1);
  X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  unsigned char digest[kSha256Size];
  bool ok = cert && hashPublicKey(cert, digest);
  X509_free(cert);
  BIO_free(bio);
  unsigned char base64[2 * kSha256Size];
  // The prefix with its NUL takes 9 bytes and the base64 of 32 bytes takes 44, so out needs at
  // least 53.
  if (!ok || size < sizeof kPinPrefix + 4 * ((kSha256Size + 2) / 3)) return -1;
  EVP_EncodeBlock(base64, digest, kSha256Size);
  memcpy(out, kPinPrefix, sizeof kPinPrefix - 1);
  strcpy(out + sizeof kPinPrefix - 1, reinterpret_cast<char*>(base64));
  return 0;
}

int reportCertificate(CURL* probe, const char* url, const char* path) {
  curl_easy_setopt(probe, CURLOPT_URL, url);
  // Stops after the connection and TLS handshake; no request is sent.
  curl_easy_setopt(probe, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(probe, CURLOPT_CERTINFO, 1L);
  curl_easy_setopt(probe, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(probe, CURLOPT_SSL_VERIFYHOST, 2L);
  if (curl_easy_perform(probe) != CURLE_OK) return -1;
  curl_certinfo* info = nullptr;
  // The list belongs to probe, so it is not freed here and must be used before the handle is
  // cleaned up.
  curl_easy_getinfo(probe, CURLINFO_CERTINFO, &info);
  const char* pem = certField(info, "Cert");
  char pin[kPinSize];
  if (!pem || pinOfPem(pem, pin, sizeof pin) != 0) return -1;
  return writeReport(path, pin, info);
}
