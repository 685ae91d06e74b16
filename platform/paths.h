// Host paths: the two path flavours as pure functions, the host's flavour
// chosen at build time, and the program's own path. Byte edits on paths
// skip the trail byte of a Shift_JIS double-byte character, where 0x5C and
// 0x7C occur.
#pragma once
#include <cstddef>

enum PathFlavour { kPathDos, kPathPosix };

#if defined(_WIN32) || defined(__MSDOS__)
constexpr PathFlavour kHostFlavour = kPathDos;
#else
constexpr PathFlavour kHostFlavour = kPathPosix;
#endif

char pathSeparator(PathFlavour flavour);  // '\\' or '/'
const char kHostSeparator = kHostFlavour == kPathDos ? '\\' : '/';

// True when the last character of text (not a trail byte) is the separator.
bool endsWithSeparator(const char* text, PathFlavour flavour);

// The local path of a file URL's path part ("/c|/doc/a.htm"), length bytes
// of it: DOS drops the first "/", turns "/" into "\\" and "|" into ":";
// POSIX takes the path as it stands. 0, or -1 when it does not fit in size
// or the path does not begin with "/" (out is then bounded and ended).
int localPathFromUrlPath(const char* urlPath, size_t length, char* out, size_t size,
                         PathFlavour flavour);
// The same for a whole "file://host/path" URL (the host is skipped).
int localPathFromFileUrl(const char* url, char* out, size_t size, PathFlavour flavour);
// Where the local path begins in a URL path whose separators are taken as
// they stand (ngres:/// URLs): after the first "/" on DOS, at it on POSIX.
const char* localPartOfUrlPath(const char* urlPath, PathFlavour flavour);

// The file URL of an absolute path: DOS "C:\\NET\\A.HTM" is
// "file:///C:/NET/A.HTM", POSIX "/home/u/a.htm" is "file:///home/u/a.htm".
// 0, or -1 when it does not fit or the path is not absolute.
int fileUrlFromPath(const char* path, char* out, size_t size, PathFlavour flavour);

// The absolute path of an existing entry, relative to the current
// directory, symbolic links resolved, into out. 0, or -1 when there is no
// such entry or the path does not fit.
int hostRealPath(const char* path, char* out, size_t size);

// The program's own path. hostSetProgramArgs takes main's arguments and
// resolves the real absolute path of the executable (/proc/self/exe, else
// argv[0] along PATH), symbolic links followed.
void hostSetProgramArgs(int argc, char** argv);
const char* hostProgramPath();  // "" before hostSetProgramArgs or on failure
// The program's directory with its trailing separator ("" when unknown).
const char* hostProgramDir();
// The resolution itself: argv0 with a separator relative to cwd, else the
// first executable argv0 along pathList (absolute entries only; the name
// as given, then in lower case, as every program is looked for). 0 or -1.
int resolveProgramPath(const char* argv0, const char* pathList, char* out, size_t size);
