// The browser's whole state in one record. main makes one for the run and
// installs it; each test makes one afresh. Installing hands every layer its
// part, so the units keep the calls of the old program and reach their
// state through the one record in use.
#pragma once

#include "tabiro/config/configuration.h"
#include "tabiro/core/session/back_cache.h"
#include "tabiro/console/commands.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/fetch/fetch_trust.h"
#include "platform/resident_child.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/fetch/fetch_notes.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/viewer_state.h"

struct Browser {
  Configuration config;        // settings, media types and extension rules (config)
  KeyBindings bindings;        // the code 1 lines of the definition file (console)
  ViewerState viewer;          // the view table, the text buffer, the pager, the request handler (viewer)
  ScreenTable screens;         // the open screens, each with its history (core)
  BackCache back;              // prepared pages kept for Back and Forward (core)
  FileNames files;             // the program directory and the work prefix (core)
  CacheClient cache;           // the resident cache program, when loaded (core)
  ResidentChild fetcher;       // netgrab staying between pages, once one was started (core)
  MessageDocuments messages;   // the fixed message documents (core)
  TrustStore trust;            // logins and trusted keys of this run, never written (core)
  FetchNotes fetchNotes;       // what the fetch program went without, told once (core)
};

// Defaults and built-in entries; nothing installed yet.
void openBrowser(Browser* b);
// Frees what the record owns; the record must not be in use and its
// screens must be closed.
void closeBrowser(Browser* b);

// Makes b (or none, with null) the record every layer uses; returns the one
// it replaces.
Browser* useBrowser(Browser* b);
// The installed record; stops with a message when none is.
Browser& browser();
