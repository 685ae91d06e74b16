// State of a run made afresh for one test, or for one case of a table, and
// installed as the one in use; at the end of the scope it is released and
// the earlier one is put back. Tests never reset shared state: they make
// new state.
#pragma once

#include "tabiro/config/configuration.h"
#include "tabiro/console/commands.h"

// The key bindings alone (console).
struct FreshBindings {
  FreshBindings() : previous_(useKeyBindings(&bindings)) {}
  ~FreshBindings() { useKeyBindings(previous_); }
  FreshBindings(const FreshBindings&) = delete;
  FreshBindings& operator=(const FreshBindings&) = delete;

  KeyBindings bindings{};

 private:
  KeyBindings* previous_;
};

// What the definition file writes: the configuration and the bindings.
struct FreshConfiguration {
  FreshConfiguration() {
    openConfiguration(&config);
    previous_ = useConfiguration(&config);
  }
  ~FreshConfiguration() {
    useConfiguration(previous_);
    releaseConfiguration(&config);
  }
  FreshConfiguration(const FreshConfiguration&) = delete;
  FreshConfiguration& operator=(const FreshConfiguration&) = delete;

  Configuration config{};
  FreshBindings bindings;

 private:
  Configuration* previous_;
};
