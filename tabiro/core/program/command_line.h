// The command line: what the run does and opens, the DOS options and the
// option words, the start URL made of them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"  // kScreenColumns

// What the run does: show pages on the console, or write one out.
enum StartMode : int16_t {
  kStartBrowse = 0,
  kStartDump,     // -dump: the page as laid out, then its links
  kStartSource,   // -source: the body as it came
  kStartHelp,     // -h, --help: the usage, status 0
  kStartVersion,  // --version
};

struct StartOptions {
  const char* definitionFile;  // null: TABIRO.DEF beside the program
  const char* startUrl;        // null: the home page; "-": standard input (dump)
  const char* responseHeader;  // the /R path; null without a URL
  bool dFlag;                  // /D: accepted, read by nothing
  int16_t mode;                // a StartMode
  bool noList;                 // -nolist: the dump writes no link list
  int16_t columns;             // -cols: the dump's width; 0 for 80
  const char* mediaType;       // -T: the type of the file or standard input
  const char* mistake;         // the argument the line's mistake is in
};

// The dump's width: as wide as the converter lays out (20 text columns and
// the one the console keeps free) up to the console's 80.
inline constexpr int kDumpColumnsMin = 21;
inline constexpr int kDumpColumnsMax = kScreenColumns;

enum {
  kCommandLineOk = 0,
  kCommandLineUsage = 1,   // a DOS letter we do not know, a second URL: the usage text
  kCommandLineUnknown,     // an option word we do not know (mistake names it)
  kCommandLineNoValue,     // -cols or -T last, without its value
  kCommandLineBadColumns,  // -cols with no number of the range
  kCommandLineEmptyUrl,    // the URL given is empty (or blanks only): nothing to open
};
// Fills *out from argv[1..] (nothing printed). Left to right: after "--"
// every argument is what to open; "--word" and "-word" (two or more
// letters, digits, "-" or "_") are options by name, never a letter and its
// value; "-h" and "-T" are the two single letters; "-X..." and "/X..." are
// the DOS options, but an argument naming an existing file or directory
// (as "/home/u/x.html" does) is what to open; anything else is the URL.
int parseCommandLine(int argc, char** argv, StartOptions* out);
void printUsage();
enum { kUsageStatus = 1 };

// The first screen's URL: the /R form "ngres:///" + url[8..] + "?" + path
// (a local path as its file: URL first), the URL the argument means (url_forms.h: a URL, a local path, a host),
// or home, the home page URL. A host string (hostFree), null without memory.
char* buildStartUrl(const StartOptions* options, const char* home);

// The command line: 0 to go on with *options; otherwise the run ends with
// *exitStatus: 0 after the usage (-h) or the version, kUsageStatus after
// the usage for a bad line or a mistake said on standard error.
int takeCommandLine(int argc, char** argv, StartOptions* options, int* exitStatus);
