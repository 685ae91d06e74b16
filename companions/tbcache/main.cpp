// tbcache: the resident cache program. "tbcache /I72 OPTIONS" starts the
// resident part for interrupt 72h and exits 0 once it serves; a reason on
// standard error and status 1 (cannot go resident) or 2 (bad command line)
// otherwise.
#include <cstdio>
#include <cstring>

#include "companions/tbcache/options.h"
#include "companions/tbcache/resident.h"
#include "platform/console_filter.h"
#include "platform/textstream.h"

namespace {

enum { kExitOk = 0, kExitNotResident = 1, kExitUsage = 2 };

// Shift_JIS texts (the gloss beside each).
const char kBadOption[] =  // オプションが違います
    "\x83I\x83v\x83V\x83\x87\x83\x93\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7";
const char kAlready[] =  // 既に常駐しています
    "\x8a\xf9\x82\xc9\x8f\xed\x92\x93\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
const char kNoDir[] =  // キャッシュディレクトリを決められません
    "\x83L\x83\x83\x83"
    "b\x83V\x83\x85\x83"
    "f\x83"
    "B\x83\x8c\x83N\x83g\x83\x8a\x82\xf0\x8c\x88\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1";
const char kDirTooLong[] =  // キャッシュディレクトリ名が長すぎます
    "\x83L\x83\x83\x83"
    "b\x83V\x83\x85\x83"
    "f\x83"
    "B\x83\x8c\x83N\x83g\x83\x8a\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7";
const char kDirUnusable[] =  // キャッシュディレクトリを使えません
    "\x83L\x83\x83\x83"
    "b\x83V\x83\x85\x83"
    "f\x83"
    "B\x83\x8c\x83N\x83g\x83\x8a\x82\xf0\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1";
const char kDirBusy[] =  // キャッシュディレクトリは別の tbcache が使っています
    "\x83L\x83\x83\x83"
    "b\x83V\x83\x85\x83"
    "f\x83"
    "B\x83\x8c\x83N\x83g\x83\x8a\x82\xcd\x95\xca\x82\xcc tbcache "
    "\x82\xaa\x8eg\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
const char kNoSocket[] =  // ソケットを作れません
    "\x83\x5c\x83P\x83"
    "b\x83g\x82\xf0\x8d\xec\x82\xea\x82\xdc\x82\xb9\x82\xf1";
const char kNoFork[] =  // 常駐できません
    "\x8f\xed\x92\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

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
  const char* text;
  bool namesDir;  // else the detail is the interrupt option
};

const Reason kReasons[] = {
    {kResidentAlready, kAlready, false},      {kResidentNoDir, kNoDir, false},
    {kResidentDirTooLong, kDirTooLong, true}, {kResidentDirUnusable, kDirUnusable, true},
    {kResidentDirBusy, kDirBusy, true},       {kResidentNoSocket, kNoSocket, false},
    {kResidentNoFork, kNoFork, false},
};

int notResident(ResidentResult r, const TbcacheOptions& o, int error) {
  char option[8];
  snprintf(option, sizeof option, "/I%02X", o.interruptNumber);
  for (const Reason& reason : kReasons)
    if (reason.result == r) say(reason.text, reason.namesDir ? o.dir : option, error);
  return kExitNotResident;
}

}  // namespace

int main(int argc, char** argv) {
  installConsoleFilter();
  static TbcacheOptions options;  // path buffers: off the stack
  char error[kOptionsErrorSize];
  if (parseCommandLine(argc, argv, &options, error, sizeof error) != 0) {
    say(kBadOption, error, 0);
    textPuts(usageText(), textStderr());
    textFlush(textStderr());
    return kExitUsage;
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
