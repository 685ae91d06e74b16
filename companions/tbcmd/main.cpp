// tbcmd: the command processor the browser reaches through COMSPEC.
//   tbcmd                 the user's $SHELL, interactively
//   tbcmd --help, -h      the usage; --version its version
//   tbcmd /c copy SRC DST copied here, byte for byte; no shell sees the names
//   tbcmd /c LINE         LINE through /bin/sh -c, whose status is ours
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/program_info.h"
#include "companions/tbcmd/command.h"
#include "companions/tbcmd/copy.h"
#include "companions/tbcmd/messages.h"
#include "platform/console_filter.h"
#include "platform/locale_code.h"
#include "platform/locale_text.h"
#include "platform/textstream.h"

namespace {

// Exit statuses of our own; a line run by the shell gives the shell's.
enum { kExitOk = 0, kExitCopyFailed = 1, kExitUsage = 2, kExitNoShell = 127 };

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
    case kCopyReadFailed: say(tbcmdText(kSourceUnreadableText), c.source, error); break;
    case kCopyOntoItself: say(tbcmdText(kOntoItselfText), c.source, 0); break;
    case kCopyDestinationUnwritable:
    case kCopyWriteFailed: say(tbcmdText(kDestinationUnwritableText), c.destination, error); break;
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
  int error = errno;  // before the text is looked up
  say(tbcmdText(kNoShellText), shell, error);
  return kExitNoShell;
}

void printUsage(TextStream* out) {
  textPrintf(out, "%s: tbcmd [/c copy SRC DST | /c LINE | --help | --version]\n", tbcmdText(kUsageText));
  textFlush(out);
}

int usage(const char* what, const char* detail = nullptr) {
  say(what, detail, 0);
  printUsage(textStderr());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  useLocaleTextCode();  // its messages in the locale's code
  installLocaleStreams();  // and in its code on a terminal or redirected
  installConsoleFilter();
  static Command command;  // large buffers: off the stack
  if (parseCommand(argc, argv, &command) != 0) return usage(tbcmdText(kSyntaxText));
  switch (command.kind) {
    case kCommandShell: return runShell(nullptr);
    case kCommandCopy: return runCopy(command);
    case kCommandLine: return runShell(command.line);
    case kCommandHelp: printUsage(textStdout()); return kExitOk;
    case kCommandVersion: printVersion("tbcmd"); return kExitOk;
    case kCommandBad: break;
  }
  if (command.unknown) return usage(tbcmdText(kUnknownOptionText), command.unknown);
  return usage(tbcmdText(kSyntaxText));
}
