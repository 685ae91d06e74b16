// Reading the definition files: each its own special lines, a fault
// reported with its path and line and made an exit status.
#include "tabiro/core/program/settings_files.h"

#include <span>

#include "platform/file.h"
#include "platform/limits.h"
#include "tabiro/config/definition_file.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/config/user_definition.h"
#include "tabiro/console/commands.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/program/command_line.h"

namespace {

// The definition file's special settings belong to the console (key
// bindings) and to the media types (extension rules).
constexpr SpecialSetting kSpecialSettings[] = {
    {1, addBindingLine},
    {11, addExtensionRule},
};
// In the user's own file a binding replaces the key's shipped one and a
// rule comes before the shipped rules, so that each line has its effect.
constexpr SpecialSetting kUserSpecialSettings[] = {
    {1, rebindLine},
    {11, addUserExtensionRule},
};

// The exit status of a definition-file result: its low 8 bits, but never
// 0, which would report the failure as success (line 256, 512, ...).
int definitionStatus(long result) {
  int status = result & 0xFF;
  return status ? status : 255;
}

// One definition file; a fault is reported with its path and line.
int readSettingsFile(const char* path, std::span<const SpecialSetting> specials, int* exitStatus) {
  int code = kDefNormal;
  long result = readDefinitionFile(path, specials, &code);
  if (result == 0) return 0;
  reportDefinitionError(path, result, code);
  *exitStatus = definitionStatus(result);
  return -1;
}

}  // namespace

int readSettings(const StartOptions* o, int* exitStatus) {
  char defaultPath[kPathField];
  programDirPath("TABIRO.DEF", defaultPath);
  const char* path = o->definitionFile ? o->definitionFile : defaultPath;
  int rc = readSettingsFile(path, kSpecialSettings, exitStatus);
  char user[kHostPathField];
  if (rc == 0 && !o->definitionFile && userDefinitionPath(user, sizeof user) == 0 &&
      hostFileExists(user))
    rc = readSettingsFile(user, kUserSpecialSettings, exitStatus);
  completeSettings();
  return rc;
}
