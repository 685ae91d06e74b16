// The whole browser record made afresh for one test (or one case) and
// installed; released and the earlier one put back at the end of the scope.
#pragma once

#include "tabiro/core/browser.h"

struct FreshBrowser {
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
