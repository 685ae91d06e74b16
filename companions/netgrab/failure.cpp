// libcurl result codes grouped into the few reasons a user can act on.
#include "companions/netgrab/failure.h"

#include <cstdio>

namespace {

struct Row {
  CURLcode code;
  CurlFailure failure;
};

const Row kRows[] = {
    {CURLE_COULDNT_RESOLVE_HOST, {kStatusHostNotFound, kMsgHostNotFound}},
    {CURLE_COULDNT_RESOLVE_PROXY, {kStatusHostNotFound, kMsgHostNotFound}},
    {CURLE_COULDNT_CONNECT, {kStatusRefused, kMsgRefused}},
    {CURLE_OPERATION_TIMEDOUT, {kStatusTimeout, kMsgTimeout}},
    {CURLE_SSL_CONNECT_ERROR, {kStatusTls, kMsgTls}},
    {CURLE_PEER_FAILED_VERIFICATION, {kStatusTls, kMsgTls}},
    {CURLE_SSL_CERTPROBLEM, {kStatusTls, kMsgTls}},
    {CURLE_SSL_CIPHER, {kStatusTls, kMsgTls}},
    {CURLE_SSL_CACERT_BADFILE, {kStatusTls, kMsgTls}},
    {CURLE_SSL_ISSUER_ERROR, {kStatusTls, kMsgTls}},
    {CURLE_SSL_CRL_BADFILE, {kStatusTls, kMsgTls}},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, {kStatusTls, kMsgTls}},
    {CURLE_SSL_INVALIDCERTSTATUS, {kStatusTls, kMsgTls}},
    // Schemes are checked before curl runs, so this is an answer curl does
    // not speak (HTTP/0.9, say): a failure of the transfer, not the order.
    {CURLE_UNSUPPORTED_PROTOCOL, {kStatusTransfer, kMsgTransfer}},
    {CURLE_URL_MALFORMAT, {kStatusBadOrder, kMsgBadUrl}},
    {CURLE_TOO_MANY_REDIRECTS, {kStatusTransfer, kMsgTooManyRedirects}},
    {CURLE_WRITE_ERROR, {kStatusTransfer, kMsgBodyWrite}},
    {CURLE_OUT_OF_MEMORY, {kStatusTransfer, kMsgNoMemory}},
};

}  // namespace

NetgrabStatus setOutcome(NetgrabOutcome* o, NetgrabStatus status, NetgrabMessage message,
                         const char* detail) {
  o->status = status;
  o->hasMessage = true;
  o->message = message;
  snprintf(o->detail, sizeof o->detail, "%s", detail ? detail : "");
  return status;
}

CurlFailure classifyCurlError(CURLcode code) {
  for (const Row& row : kRows)
    if (row.code == code) return row.failure;
  return {kStatusTransfer, kMsgTransfer};
}
