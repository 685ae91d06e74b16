// tbcmd: the command processor the browser reaches through COMSPEC.
//   tbcmd                 the user's $SHELL, interactively
//   tbcmd /c copy SRC DST copied here, byte for byte; no shell sees the names
//   tbcmd /c LINE         LINE through /bin/sh -c, whose status is ours
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "companions/tbcmd/command.h"
#include "companions/tbcmd/copy.h"
#include "platform/console_filter.h"
#include "platform/textstream.h"

namespace {

// Exit statuses of our own; a line run by the shell gives the shell's.
enum { kExitOk = 0, kExitCopyFailed = 1, kExitUsage = 2, kExitNoShell = 127 };

// Shift_JIS texts (the gloss beside each).
const char kSourceUnreadable[] =  // コピー元を読めません
    "\x83\x52\x83\x73\x81\x5b\x8c\xb3\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
const char kDestinationUnwritable[] =  // コピー先に書き込めません
    "\x83\x52\x83\x73\x81\x5b\x90\xe6\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc"
    "\x82\xb9\x82\xf1";
const char kOntoItself[] =  // ファイルをそれ自身にコピーすることはできません
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x82\xbb\x82\xea\x8e\xa9\x90\x67\x82\xc9"
    "\x83\x52\x83\x73\x81\x5b\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xcd\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1";
const char kSyntax[] =  // 構文が違います
    "\x8d\x5c\x95\xb6\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7";
const char kNoShell[] =  // シェルを起動できません
    "\x83\x56\x83\x46\x83\x8b\x82\xf0\x8b\x4e\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9"
    "\x82\xf1";
const char kUsage[] =  // 使い方
    "\x8e\x67\x82\xa2\x95\xfb";

void say(const char* text, const char* detail, int error) {
  TextStream* err = textStderr();
  textPrintf(err, "tbcmd: %s", text);
  if (detail) textPrintf(err, ": %s", detail);
  if (error) textPrintf(err, " (%s)", strerror(error));
  textPuts("\n", err);
  textFlush(err);
}

int runCopy(const Command& c) {
  int error = 0;
  switch (copyFileBytes(c.source, c.destination, &error)) {
    case kCopyOk: return kExitOk;
    case kCopySourceUnreadable:
    case kCopyReadFailed: say(kSourceUnreadable, c.source, error); break;
    case kCopyOntoItself: say(kOntoItself, c.source, 0); break;
    case kCopyDestinationUnwritable:
    case kCopyWriteFailed: say(kDestinationUnwritable, c.destination, error); break;
  }
  return kExitCopyFailed;
}

int runShell(const char* line) {
  const char* shell = "/bin/sh";
  if (line) {
    execl(shell, "sh", "-c", line, static_cast<char*>(nullptr));
  } else {
    const char* user = getenv("SHELL");
    if (user && *user) shell = user;
    execl(shell, shell, static_cast<char*>(nullptr));
  }
  say(kNoShell, shell, errno);
  return kExitNoShell;
}

int usage(const char* what) {
  say(what, nullptr, 0);
  textPrintf(textStderr(), "%s: tbcmd [/c copy SRC DST | /c LINE]\n", kUsage);
  textFlush(textStderr());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  installConsoleFilter();
  static Command command;  // large buffers: off the stack
  if (parseCommand(argc, argv, &command) != 0) return usage(kSyntax);
  switch (command.kind) {
    case kCommandShell: return runShell(nullptr);
    case kCommandCopy: return runCopy(command);
    case kCommandLine: return runShell(command.line);
    case kCommandBad: break;
  }
  return usage(kSyntax);
}
