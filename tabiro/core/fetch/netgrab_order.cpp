// The order netgrab reads, written from the item and the settings; the
// program run with the settings' options; what it leaves behind.
#include "tabiro/core/fetch/netgrab_order.h"

#include <cstdio>
#include <cstring>

#include "common/installed.h"
#include "common/shell_word.h"
#include "common/url_origin.h"
#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/resident_child.h"
#include "platform/terminal.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "protocol/netgrab_order.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/fetch/fetch_trust.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/history_item.h"

namespace {

// The user's data directory for %D: $XDG_DATA_HOME/tabiro, else
// ~/.local/share/tabiro (netgrab makes it 0700 when it writes there).
void userDataDirectory(char* out, size_t size) {
  const char* xdg = hostGetEnv("XDG_DATA_HOME");
  const char* home = hostGetEnv("HOME");
  if (xdg && *xdg == '/')
    snprintf(out, size, "%s/tabiro", xdg);
  else
    snprintf(out, size, "%s/.local/share/tabiro", home && *home ? home : "");
}

// A quoted word takes at most four bytes for each of the text's, and two quotes.
constexpr size_t kQuotedGrowth = 4;

// The user's data directory as one quoted word, as %U and %F go into a
// viewer command, so a blank or a tab in it does not split it (netgrab
// reads the quotes). A host string, or null without memory.
char* quotedDataDirectory() {
  char directory[kHostPathField];
  userDataDirectory(directory, sizeof directory);
  size_t size = kQuotedGrowth * strlen(directory) + 3;
  char* quoted = static_cast<char*>(hostAlloc(size));
  if (!quoted) return nullptr;
  quoted[0] = '\0';
  appendShellWord(directory, quoted, size);
  return quoted;
}

// Setting 315 with each %D replaced by the user's data directory, so the
// shipped definition file can name a per-user cookie jar. A host string,
// or null without memory.
char* expandedFetchOptions() {
  const char* options = fetchOptions();
  if (!options) options = " ";
  char* directory = quotedDataDirectory();
  if (!directory) return nullptr;
  size_t count = 0;
  for (const char* p = strstr(options, "%D"); p; p = strstr(p + 2, "%D")) ++count;
  size_t directoryLength = strlen(directory);
  char* out = static_cast<char*>(hostAlloc(strlen(options) + count * directoryLength + 1));
  if (!out) {
    hostFree(directory);
    return nullptr;
  }
  char* end = out;
  for (const char* p = options;;) {
    const char* mark = strstr(p, "%D");
    size_t n = mark ? size_t(mark - p) : strlen(p);
    memcpy(end, p, n);
    end += n;
    if (!mark) break;
    memcpy(end, directory, directoryLength);
    end += directoryLength;
    p = mark + 2;
  }
  *end = '\0';
  hostFree(directory);
  return out;
}

// The Referer for the item, as browsers send it by default: never the
// login or the fragment of the page, only its origin to another one,
// nothing from https to http. False when none goes.
bool writeReferer(TextStream* out, const HistoryItem* item) {
  if (item->referrer == nullptr || !isOneLineValue(item->referrer)) return false;
  // The origin and its "/" are never longer than the URL they come from.
  size_t size = strlen(item->referrer) + 2;
  char* referer = static_cast<char*>(hostAlloc(size));
  bool sent = referer && refererFor(item->referrer, item->url, referer, size);
  if (sent) textPrintf(out, "Referer: %s\n", referer);
  hostFree(referer);
  return sent;
}

// The definition file's proxy, or one the fetch program takes from the
// environment (its own rules decide which hosts go straight).
bool proxyMayServe() {
  if (proxyHost() != nullptr) return true;
  const char* const names[] = {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY",
                               "ALL_PROXY"};
  for (const char* name : names) {
    const char* value = hostGetEnv(name);
    if (value && *value) return true;
  }
  return false;
}

// The request header lines; true when any was written.
bool writeRequestHeaders(TextStream* out, const HistoryItem* item, unsigned flags) {
  bool any = writeReferer(out, item);
  if ((flags & NoProxyCache) && proxyMayServe()) {
    textPrintf(out, "Pragma: no-cache\n");
    any = true;
  }
  return any;
}

// Writes the request header file and, when it is not empty, its line in
// the order. A file that cannot be made is gone without.
void addRequestHeaders(TextStream* order, const HistoryItem* item, unsigned flags) {
  char path[kPathField];
  boundedCopy(path, sizeof path, workPath(kRequestName));
  TextStream* out = textOpen(path, "w");
  if (out == nullptr) return;
  bool any = writeRequestHeaders(out, item, flags);
  if (textClose(out) == 0 && any) writeNetgrabField(order, kNetgrabRequestHeader, path);
}

// Each value of the order is one line: one with a line break would add
// a field of its own (a body path, a proxy) to the fetch.
bool orderValuesFit(const HistoryItem* item, const char* body) {
  return isOneLineValue(item->url) && isOneLineValue(body) &&
         isOneLineValue(workPath(kResponseName)) && isOneLineValue(workPath(kFetchReasonName)) &&
         isOneLineValue(proxyHost());
}

// A POST body goes to the fetch program in a file of its own, byte for byte.
bool writePostBody(const PostBody* post, const char* path) {
  int handle = hostCreate(path);
  if (handle < 0) return false;
  bool whole = post->length == 0 || hostWrite(handle, post->bytes, post->length) == long(post->length);
  hostClose(handle);
  return whole;
}

bool addPostFields(TextStream* order, const PostBody* post, const char* bodyPath) {
  if (!writePostBody(post, bodyPath)) return false;
  bool whole = writeNetgrabField(order, kNetgrabRequestMethod, kNetgrabPost) == 0 &&
               writeNetgrabField(order, kNetgrabRequestBody, bodyPath) == 0;
  if (post->type && *post->type)
    whole = writeNetgrabField(order, kNetgrabRequestContentType, post->type) == 0 && whole;
  return whole;
}

// The fetch program keeps cookies only when its options name a jar; its
// session cookies then live in the work directory, gone with the run.
bool keepsCookies() {
  const char* options = fetchOptions();
  for (const char* p = options ? options : ""; *p;) {
    p += strspn(p, " \t");
    size_t n = strcspn(p, " \t");
    if (n == 2 && strncmp(p, "-j", 2) == 0) return true;
    p += n;
  }
  return false;
}

}  // namespace

bool writeFetchOrder(const HistoryItem* item, unsigned flags, const char* body,
                     const char* orderPath, const char* pin, const char* loginScheme) {
  if (!orderValuesFit(item, body)) return false;
  TextStream* order = textOpen(orderPath, "w");
  if (order == nullptr) return false;
  bool whole = writeNetgrabField(order, kNetgrabUri, item->url) == 0;
  if (item->post && !addPostFields(order, item->post, workPath(kPostBodyName))) {
    textClose(order);
    return false;
  }
  whole = writeNetgrabField(order, kNetgrabResponseBody, body) == 0 && whole;
  whole = writeNetgrabField(order, kNetgrabResponseHeader, workPath(kResponseName)) == 0 && whole;
  whole = writeNetgrabField(order, kNetgrabErrorOutput, workPath(kFetchReasonName)) == 0 && whole;
  whole = writeNetgrabField(order, kNetgrabCertificateOutput, workPath(kCertificateName)) == 0 &&
          whole;
  if (pin) whole = writeNetgrabField(order, kNetgrabPinnedKey, pin) == 0 && whole;
  // The challenge's scheme: a Basic login goes with the first request.
  if (loginScheme) whole = writeNetgrabField(order, kNetgrabLoginScheme, loginScheme) == 0 && whole;
  if (proxyHost() != nullptr) {
    char port[8];
    snprintf(port, sizeof port, "%u", static_cast<unsigned>(proxyPort()));
    whole = writeNetgrabField(order, kNetgrabProxy, proxyHost()) == 0 && whole;
    whole = writeNetgrabField(order, kNetgrabProxyPort, port) == 0 && whole;
  }
  if (keepsCookies()) {
    whole = writeNetgrabField(order, kNetgrabSessionCookieJar, workPath(kSessionCookiesName)) == 0 &&
            whole;
    // Where netgrab says it went without a jar it could not use.
    whole = writeNetgrabField(order, kNetgrabNoteOutput, workPath(kFetchNoteName)) == 0 && whole;
  }
  addRequestHeaders(order, item, flags);
  return textClose(order) == 0 && whole;
}

namespace {

// A response came for 0 (2xx) and 1 (another status, with the server's
// page); for a body cut at a limit, the part that came is kept with the
// response's header.
FetchOutcome fetchOutcome(const ChildResult& result) {
  if (result.termination == kChildInterrupted) return kFetchStopped;
  if (result.termination != kChildNormal || !netgrabGaveResponse(result.status))
    return kFetchFailed;
  return result.status == kStatusBodyCut ? kFetchBodyCut : kFetchResponse;
}

}  // namespace

namespace {

// The fetch program that stays between pages (the browser record's).
Installed<ResidentChild> gFetcher("browser record");

// The order to the fetch program that stays, when one does; else to a
// fresh run, offered to stay (one that went, killed or stopped, is
// replaced so). A program that does not stay has run the order all the
// same. 0 with *result, or -1 when none could start.
int handOrder(char* const argv[], const char* orderPath, const char* login,
              const ChildInput* input, ChildResult* result) {
  ResidentChild& fetcher = gFetcher.get();
  const char* texts[kNetgrabRequestTexts];
  texts[kNetgrabRequestOptions] = argv[1];
  texts[kNetgrabRequestOrder] = orderPath;
  texts[kNetgrabRequestLogin] = login ? login : "";
  if (hostAskResident(&fetcher, texts, kNetgrabRequestTexts, result) == 0) return 0;
  return hostRunChildOffering("netgrab", argv, input, &fetcher, result);
}

}  // namespace

ResidentChild* useFetchProgram(ResidentChild* part) { return gFetcher.install(part); }

void endFetchProgram(ResidentChild* fetcher) { hostEndResident(fetcher); }

// A login goes with -u first among the options (-A takes the rest of
// them).
FetchOutcome runFetch(const char* orderPath, const char* login, int* status) {
  char program[] = "netgrab.exe";
  char* options = expandedFetchOptions();
  char order[kPathField + 1] = "@";
  boundedAppend(order, sizeof order, orderPath);
  char withLogin[kHostPathField];
  snprintf(withLogin, sizeof withLogin, "-u %s", options ? options : "");
  char* argv[] = {program, login ? withLogin : options && *options ? options : const_cast<char*>(" "),
                  order, nullptr};
  ChildResult result{};
  *status = -1;
  char line[kLoginLineField + 1];
  snprintf(line, sizeof line, "%s\n", login ? login : "");
  ChildInput input{line, strlen(line)};
  int rc = handOrder(argv, orderPath, login, login ? &input : nullptr, &result);
  terminalDropTypedKeys();
  memset(line, 0, sizeof line);
  hostFree(options);
  if (rc != 0) return kFetchFailed;
  if (result.termination == kChildNormal) *status = result.status;
  return fetchOutcome(result);
}

void clearFetchReports() {
  hostDelete(workPath(kFetchReasonName));
  hostDelete(workPath(kCertificateName));
  hostDelete(workPath(kFetchNoteName));
}

namespace {

// The first line of one of netgrab's report files, as readFetchReason says.
void readReportLine(const char* name, char* out, size_t size) {
  out[0] = '\0';
  TextStream* in = textOpen(workPath(name), "r");
  if (in == nullptr) return;
  char line[kReasonField];
  if (textGets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = '\0';
    line[textCutLength(hostTextCode(), line, sizeof line - 1)] = '\0';
    visibleText(line, out, size);
    out[textCutLength(hostTextCode(), out, size - 1)] = '\0';
  }
  textClose(in);
}

// netgrab's name before its reasons and notes.
constexpr char kNetgrabPrefix[] = "netgrab: ";

}  // namespace

void readFetchReason(char* out, size_t size) { readReportLine(kFetchReasonName, out, size); }

void readFetchNote(char* out, size_t size) {
  readReportLine(kFetchNoteName, out, size);
  size_t prefix = sizeof kNetgrabPrefix - 1;
  if (strncmp(out, kNetgrabPrefix, prefix) == 0) memmove(out, out + prefix, strlen(out + prefix) + 1);
}

void removeFetchFiles(const char* orderPath) {
  hostDelete(orderPath);
  hostDelete(workPath(kFetchReasonName));
  hostDelete(workPath(kFetchNoteName));
  hostDelete(workPath(kCertificateName));
  hostDelete(workPath(kPostBodyName));
  hostDelete(workPath(kRequestName));
  hostDelete(workPath(kResponseName));
}

