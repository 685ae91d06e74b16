// tbcache: the resident cache program. "tbcache /I72 OPTIONS" starts the
// resident part for interrupt 72h and exits 0 once it serves; a reason on
// standard error and status 1 (cannot go resident) or 2 (bad command line)
// otherwise.
#include <cstdio>
#include <cstring>

#include "common/program_info.h"
#include "companions/tbcache/messages.h"
#include "companions/tbcache/options.h"
#include "companions/tbcache/resident.h"
#include "platform/console_filter.h"
#include "platform/locale_code.h"
#include "platform/locale_text.h"
#include "platform/textstream.h"

namespace {

enum { kExitOk = 0, kExitNotResident = 1, kExitUsage = 2 };

void say(const char* text, const char* detail, int error) {
  TextStream* err = textStderr();
  textPrintf(err, "tbcache: %s", text);
  if (detail && *detail) textPrintf(err, ": %s", detail);
  if (error) textPrintf(err, " (%s)", strerror(error));
  textPuts("\n", err);
  textFlush(err);
}

struct Reason {
  ResidentResult result;
  TbcacheText text;
  bool namesDir;  // else the detail is the interrupt option
};

const Reason kReasons[] = {
    {kResidentAlready, kAlreadyText, false},      {kResidentNoDir, kNoDirText, false},
    {kResidentDirTooLong, kDirTooLongText, true}, {kResidentDirUnusable, kDirUnusableText, true},
    {kResidentDirBusy, kDirBusyText, true},       {kResidentNoSocket, kNoSocketText, false},
    {kResidentNoFork, kNoForkText, false},
};

int notResident(ResidentResult r, const TbcacheOptions& o, int error) {
  char option[8];
  snprintf(option, sizeof option, "/I%02X", o.interruptNumber);
  for (const Reason& reason : kReasons)
    if (reason.result == r) say(tbcacheText(reason.text), reason.namesDir ? o.dir : option, error);
  return kExitNotResident;
}

}  // namespace

int main(int argc, char** argv) {
  useLocaleTextCode();  // its messages in the locale's code
  installLocaleStreams();  // and in its code on a terminal or redirected
  installConsoleFilter();
  static TbcacheOptions options;  // path buffers: off the stack
  char error[kOptionsErrorSize];
  if (parseCommandLine(argc, argv, &options, error, sizeof error) != 0) {
    say(tbcacheText(kBadOptionText), error, 0);
    textPuts(usageText(), textStderr());
    textFlush(textStderr());
    return kExitUsage;
  }
  if (options.version) {
    printVersion("tbcache");
    return kExitOk;
  }
  if (options.help) {
    textPuts(usageText(), textStdout());
    textFlush(textStdout());
    return kExitOk;
  }
  int why = 0;
  ResidentResult r = goResident(&options, &why);
  return r == kResidentOk ? kExitOk : notResident(r, options, why);
}
