// The fetch program's run: the command line, the login handed over and
// wiped, the keys typed meanwhile dropped.
#include "tabiro/core/fetch/netgrab_run.h"

#include <cstdio>
#include <cstring>

#include "common/installed.h"
#include "common/shell_word.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/resident_child.h"
#include "platform/terminal.h"
#include "protocol/netgrab_order.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/fetch/fetch_trust.h"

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

// A response came for 0 (2xx) and 1 (another status, with the server's
// page); for a body cut at a limit, the part that came is kept with the
// response's header.
FetchOutcome fetchOutcome(const ChildResult& result) {
  if (result.termination == kChildInterrupted) return kFetchStopped;
  if (result.termination != kChildNormal || !netgrabGaveResponse(result.status))
    return kFetchFailed;
  return result.status == kStatusBodyCut ? kFetchBodyCut : kFetchResponse;
}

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
