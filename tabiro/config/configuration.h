// The configuration of one run: what the definition file sets that the
// config layer keeps. The core's browser record holds the one of a run and
// installs it; a test makes one afresh and installs that.
#pragma once

#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"

struct Configuration {
  GeneralSettings settings;  // the numbered settings 100-315 ("general")
  MediaTable mediaTypes;     // the media type entries, "default" and the code 11 rules
};

// The built-in defaults and entries into a new record.
void openConfiguration(Configuration* c);
// Frees every owned text, entry and rule; the record may be opened again.
void releaseConfiguration(Configuration* c);

// Makes c (or none, with null) the configuration that settings.h and
// media_types.h read and the definition file writes (their accessors to
// their parts, generalSettings and currentMediaTable, are kept here). Returns the one it
// replaces, so a test can put it back.
Configuration* useConfiguration(Configuration* c);
// The installed record. Using the configuration before one is installed
// is a fault of the program: it stops with a message.
Configuration& configuration();
