// The whole browser record made afresh for one test (or one case) and
// installed; released and the earlier one put back at the end of the scope.
#pragma once

#include "support/env_var.h"
#include "tabiro/core/program/browser.h"

struct FreshBrowser {
  // The machine's mailcap and mime.types files decide nothing in a test;
  // one that wants some names them after this.
  EnvVar noMailcaps{"MAILCAPS", ""};
  EnvVar noMimeTypes{"TABIRO_MIME_TYPES", ""};

  FreshBrowser() {
    openBrowser(&browser);
    previous_ = useBrowser(&browser);
  }
  ~FreshBrowser() {
    useBrowser(previous_);
    closeBrowser(&browser);
  }
  FreshBrowser(const FreshBrowser&) = delete;
  FreshBrowser& operator=(const FreshBrowser&) = delete;

  Browser browser{};

 private:
  Browser* previous_;
};
