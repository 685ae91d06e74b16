// The host's memory made afresh for one scope: its bound read from
// TABIRO_FREE_MEMORY as the environment is now, no failure injected; the
// earlier record is put back at the end. Header-only.
#pragma once

#include "platform/memory.h"
#include "support/env_var.h"

struct FreshHostMemory {
  FreshHostMemory() {
    openHostMemory(&memory);
    previous_ = useHostMemory(&memory);
  }
  ~FreshHostMemory() { useHostMemory(previous_); }
  FreshHostMemory(const FreshHostMemory&) = delete;
  FreshHostMemory& operator=(const FreshHostMemory&) = delete;

  HostMemory memory{};

 private:
  HostMemory* previous_;
};

// A memory bound for one scope (null: the default): the variable set, and
// a fresh record that reads it.
struct MemoryBound {
  explicit MemoryBound(const char* bytes) : variable("TABIRO_FREE_MEMORY", bytes) {}
  EnvVar variable;
  FreshHostMemory memory;
};
