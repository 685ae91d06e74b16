// Going resident: checks, opens the store and the socket in the
// foreground (so every failure is reported here), then forks a detached
// server and returns once it is serving.
#pragma once
#include "companions/tbcache/options.h"

enum ResidentResult {
  kResidentOk = 0,
  kResidentAlready,  // a server already answers for this interrupt
  kResidentNoDir,    // no cache directory could be named
  kResidentDirTooLong,
  kResidentDirUnusable,
  kResidentDirBusy,
  kResidentNoSocket,  // the socket could not be made
  kResidentNoFork,
};

// Starts the resident part; *error gets errno where one applies.
ResidentResult goResident(TbcacheOptions* options, int* error);
