// Local reach: the scheme rule is retrieval's (the part before the first
// colon, in any case), so what is asked about is what would be read here.
#include "tabiro/core/fetch/local_reach.h"

#include <strings.h>

#include <cstring>

#include "common/url_split.h"
#include "tabiro/core/base/own_urls.h"
#include "tabiro/core/page/view_source.h"

namespace {

bool schemeIs(const UrlParts& parts, const char* scheme) {
  size_t n = strlen(scheme);
  return parts.scheme && size_t(parts.schemeLength) == n && strncasecmp(parts.scheme, scheme, n) == 0;
}

// A page that came over the network: any scheme but the local ones.
bool isRemoteUrl(const char* url) {
  UrlParts parts;
  return url && splitUrl(url, &parts)->scheme && parts.schemeLength > 0 && !isLocalUrl(url);
}

}  // namespace

bool isLocalUrl(const char* url) {
  if (!url) return false;
  // A page's source is read where the page is.
  if (const char* target = viewSourceTarget(url)) return isLocalUrl(target);
  UrlParts parts;
  splitUrl(url, &parts);
  return schemeIs(parts, "file") || schemeIs(parts, "ngres");
}

bool ownUrlReachable(const char* from) { return !from || isOwnUrl(from) || isLocalUrl(from); }

LocalReach localReach(const char* from, const char* url, ReachWay way) {
  if (!isLocalUrl(url) || !isRemoteUrl(from)) return kReachFree;
  return way == kReachByLink ? kReachAsk : kReachRefused;
}
