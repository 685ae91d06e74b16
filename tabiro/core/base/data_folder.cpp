// The data folder: one check (platform/private_folder.h) for the folder,
// hostOpenOwnFile for what is in it, one reason text for both.
#include "tabiro/core/base/data_folder.h"

#include <cerrno>
#include <cstdio>

#include "platform/env.h"
#include "platform/file.h"
#include "tabiro/texts.h"

namespace {

// Works out the per-user folder from the environment, has the host make and check it, opens files
// in it and words any failure. One DataProblem carries the state: prepareDataFolder resets it and
// fills in the path, openDataFile adds an error and a file name, and dataProblemText words the
// result. Preparing comes first, because openDataFile leaves folderPath alone.
const char kFolderName[] = "tabiro";

// The texts serve as format strings, so their placeholders must match the arguments here in order:
// kDataFolderOpenText takes the mode before the path.
void folderText(const DataProblem& why, const char* folder, char* out, size_t size) {
  switch (why.folder) {
    case kFolderNotDirectory:
      snprintf(out, size, tabiroText(kDataFolderNotDirectoryText), folder);
      return;
    case kFolderSymlink: snprintf(out, size, tabiroText(kDataFolderSymlinkText), folder); return;
    case kFolderNotOwned: snprintf(out, size, tabiroText(kDataFolderNotOwnedText), folder); return;
    case kFolderOpenToOthers:
      snprintf(out, size, tabiroText(kDataFolderOpenText), why.mode, folder);
      return;
    default:
      snprintf(out, size, tabiroText(kDataFolderUnusableText), errorReasonText(why.error), folder);
      return;
  }
}

// A file of the wrong kind is named; a failing write says only why.
void fileText(const DataProblem& why, const char* folder, char* out, size_t size) {
  switch (why.error) {
    case ELOOP: snprintf(out, size, tabiroText(kDataFileSymlinkText), why.file, folder); return;
    case EISDIR:
    case EINVAL: snprintf(out, size, tabiroText(kDataFileNotRegularText), why.file, folder); return;
    default: snprintf(out, size, "%s", errorReasonText(why.error)); return;
  }
}

}  // namespace

int dataFolderPath(char* out, size_t size) {
  const char* data = hostGetEnv("XDG_DATA_HOME");
  const char* home = hostGetEnv("HOME");
  int n;
  // A relative XDG_DATA_HOME is to be ignored.
  if (data && data[0] == '/')
    n = snprintf(out, size, "%s/%s", data, kFolderName);
  else if (home && *home)
    n = snprintf(out, size, "%s/.local/share/%s", home, kFolderName);
  else
    return -1;
  // snprintf returns the full length wanted, so n equal to size is already a cut path:
  // "/data/tabiro" has 12 characters and needs a size of 13.
  return n > 0 && size_t(n) < size ? 0 : -1;
}

int prepareDataFolder(DataProblem* why) {
  *why = DataProblem{};
  if (dataFolderPath(why->folderPath, sizeof why->folderPath) != 0) {
    // A path that did not fit may have left its beginning here; clearing it keeps a cut path out
    // of the note.
    why->folderPath[0] = '\0';
    why->folder = kFolderUnusable;
    why->error = ENOENT;
    return -1;
  }
  why->folder = hostPreparePrivateFolder(why->folderPath, &why->mode);
  if (why->folder == kFolderPrivate) return 0;
  why->error = hostLastError();
  return -1;
}

// Only path is opened. The name is kept as a pointer, so it must outlive *why, which a success
// leaves untouched.
int openDataFile(const char* path, const char* name, int access, DataProblem* why) {
  int fd = hostOpenOwnFile(path, access);
  if (fd >= 0) return fd;
  why->error = hostLastError();
  why->file = name;
  return -1;
}

void dataProblemText(const DataProblem& why, char* out, size_t size) {
  if (why.file)
    fileText(why, why.folderPath, out, size);
  else
    folderText(why, why.folderPath, out, size);
}
