// What tbcmd was asked to do: its command line read the way the old
// command processor read "/c LINE", with copy picked out so that file
// names never pass through a shell.
#pragma once
#include <cstddef>

enum CommandKind {
  kCommandShell,  // no line: the user's shell, interactively
  kCommandCopy,   // "copy SRC DST", done by tbcmd itself
  kCommandLine,   // any other line, for /bin/sh -c
  kCommandBad,    // a broken copy line, or an unknown switch
  kCommandHelp,     // --help, -h: the usage on standard output
  kCommandVersion,  // --version
};

constexpr size_t kCommandPathSize = 4096;  // a host path (PATH_MAX), NUL included

struct Command {
  CommandKind kind = kCommandBad;
  char line[8192] = "";  // the line after /c, blanks joining the arguments
  char source[kCommandPathSize] = "";
  char destination[kCommandPathSize] = "";
  const char* unknown = nullptr;  // kCommandBad: the switch we do not know, or null
};

// Reads argv (argv[0] is the program). 0, or -1 when the line is too long.
int parseCommand(int argc, char** argv, Command* command);

// Splits the words after "copy": exactly two, each plain or in double
// quotes (for names with blanks). 0, or -1 for any other count or a word
// longer than kCommandPathSize - 1.
int splitCopyWords(const char* text, char* source, char* destination);
