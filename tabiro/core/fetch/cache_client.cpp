// The cache program's client side: a child program that goes resident,
// then reached through one software interrupt with a register block.
#include "tabiro/core/fetch/cache_client.h"

#include <cstdio>

#include "common/installed.h"
#include "platform/cache_transport.h"
#include "platform/limits.h"
#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "platform/process.h"
#include "platform/textstream.h"
#include "tabiro/texts.h"

namespace {

// The result buffers the cache program writes a look-up's answer into.
char gHeaderPath[kPathField];
char gBodyPath[kPathField];

// Pointers travel whole in register fields read as uintptr_t. The interrupt number comes from the
// client record, so loadCacheProgram must have set it before a call; the public functions ensure
// this by testing loaded first.
Regs call(uint16_t function, const char* url, const char* si, const char* di) {
  Regs in{}, out{};
  in.ax = function;
  in.bx = reinterpret_cast<uintptr_t>(url);
  in.si = reinterpret_cast<uintptr_t>(si);
  in.di = reinterpret_cast<uintptr_t>(di);
  int86(currentCacheClient().interrupt, &in, &out);
  return out;
}

}  // namespace

int loadCacheProgram(const char* path, const char* argument, uint8_t interruptNumber) {
  CacheClient& client = currentCacheClient();
  client.interrupt = interruptNumber;
  char option[8];
  // Two hex digits at least, so interrupt 0x60 gives "/I60" and 5 gives "/I05"; a uint8_t never
  // needs more, and the text with its NUL takes 5 of the 8 bytes.
  snprintf(option, sizeof option, "/I%02X", interruptNumber);
  char* argv[] = {const_cast<char*>(path), option, const_cast<char*>(argument), nullptr};
  ChildResult result{};
  if (hostRunChild(path, argv, &result) != 0) return 255;
  // Only the low byte decides: a status of 0x0103 gives 3, a failed load.
  int code = result.status & 0xFF;
  if (code == 0) {
    installCacheTransport(interruptNumber);
    client.loaded = true;
  }
  client.loadFailed = code != 0;
  return code;
}

// Clearing loaded at the end makes a second release do nothing. The transport goes last because
// the release call itself runs through the interrupt.
void releaseCacheProgram() {
  CacheClient& client = currentCacheClient();
  if (!client.loaded) return;
  uintptr_t block = call(kCacheRelease, nullptr, nullptr, nullptr).ax;
  // The PC-88VA cache program frees its own environment.
  if (machineFamily() != kFamilyPc88va)
    releaseResidentBlock(peekWord(uint16_t(block), kEnvironmentSegment));
  // The block goes after its environment, whose segment is read out of the block itself.
  releaseResidentBlock(block);
  textPrintf(textStdout(), "machtype = %x\n", machineType());
  textFlush(textStdout());
  removeCacheTransport(client.interrupt);
  client.loaded = false;
}

void cacheStore(const char* url, const char* headerPath, const char* bodyPath) {
  if (currentCacheClient().loaded) call(kCacheStore, url, headerPath, bodyPath);
}

// Both results point into static buffers that the next look-up overwrites, so a caller copies what
// it wants to keep. On a miss the two out pointers are left unset.
int cacheLookUp(const char* url, const char** headerPath, const char** bodyPath) {
  if (!currentCacheClient().loaded) return -1;
  gHeaderPath[0] = gBodyPath[0] = '\0';
  // The mask keeps a 16-bit answer non-negative: 0xFFFF comes back as 65535, distinct from the -1
  // for not loaded.
  uintptr_t ax = call(kCacheLookUp, url, gHeaderPath, gBodyPath).ax & 0xFFFF;
  if (ax != kCacheOk) return int(ax);
  *headerPath = gHeaderPath;
  *bodyPath = gBodyPath;
  return 0;
}

bool cacheProgramLoaded() { return currentCacheClient().loaded; }

// Gives at most one note a call, marking it as said before returning it.
const char* takeCacheNotice() {
  CacheClient& client = currentCacheClient();
  if (client.loadFailed && !client.loadSaid) {
    client.loadSaid = true;
    return tabiroText(kCacheNotLoadedNoteText);
  }
  if (client.loaded && cacheTransportGaveUp() && !client.stuckSaid) {
    client.stuckSaid = true;
    return tabiroText(kCacheStuckNoteText);
  }
  return nullptr;
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<CacheClient> gClient("browser record");

}  // namespace

CacheClient* useCacheClient(CacheClient* part) { return gClient.install(part); }
CacheClient& currentCacheClient() { return gClient.get(); }
