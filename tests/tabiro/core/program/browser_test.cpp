// The browser record: two records share nothing, and putting one back in
// use brings back exactly what it held.
#include "tabiro/core/program/browser.h"

#include <gtest/gtest.h>

#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/view_table.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

// What a definition file would have left in the record in use.
void configure() {
  ASSERT_EQ(setStringSetting(kProxyHost, "proxy.test"), 0);
  ASSERT_EQ(addExtensionRule("htm text/html"), 0);
  ASSERT_EQ(addBindingLine("[Q] Quit"), 0);
  setWorkPrefix("/work/run/");
}

TEST(BrowserRecord, RecordsShareNothing) {
  FreshBrowser first;
  configure();
  Screen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  {
    FreshBrowser second;
    EXPECT_EQ(screenCount(), 0);
    EXPECT_EQ(viewTable().current, -1);
    EXPECT_EQ(proxyHost(), nullptr);
    EXPECT_EQ(extensionRules(), nullptr);
    EXPECT_EQ(bindingCount(), 0);
    EXPECT_STREQ(workPrefix(), "");
    EXPECT_STREQ(mediaTypeName(mediaTypeForExtension("htm")), "tabiro/unknown");
  }
  EXPECT_STREQ(proxyHost(), "proxy.test");
  EXPECT_STREQ(mediaTypeName(mediaTypeForExtension("htm")), "text/html");
  EXPECT_EQ(commandForKey(0x10, 0), kCmdQuit);
  EXPECT_STREQ(workPrefix(), "/work/run/");
  EXPECT_EQ(screenCount(), 1);
  closeScreen(screen);
}

TEST(BrowserRecordDeathTest, UseWithoutARecordStops) {
  EXPECT_DEATH(cacheInterrupt(), "no configuration installed");
  EXPECT_DEATH(commandForKey(0x10, 0), "no key bindings installed");
  EXPECT_DEATH(currentView(), "no viewer state installed");
  EXPECT_DEATH(screenCount(), "no browser record installed");
}

}  // namespace
