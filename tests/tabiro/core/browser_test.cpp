// The browser record: two records share nothing, and putting one back in
// use brings back exactly what it held.
#include "tabiro/core/browser.h"

#include <gtest/gtest.h>

#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

// What a definition file would have left in the record in use.
void configure() {
  ASSERT_EQ(setStringSetting(kProxyHost, "proxy.test"), 0);
  ASSERT_EQ(addExtensionRule("htm text/html"), 0);
  ASSERT_EQ(addBindingLine("[Q] Quit"), 0);
}

TEST(BrowserRecord, RecordsShareNothing) {
  FreshBrowser first;
  configure();
  {
    FreshBrowser second;
    EXPECT_EQ(proxyHost(), nullptr);
    EXPECT_EQ(extensionRules(), nullptr);
    EXPECT_EQ(bindingCount(), 0);
    EXPECT_STREQ(mediaTypeName(mediaTypeForExtension("htm")), "tabiro/unknown");
  }
  EXPECT_STREQ(proxyHost(), "proxy.test");
  EXPECT_STREQ(mediaTypeName(mediaTypeForExtension("htm")), "text/html");
  EXPECT_EQ(commandForKey(0x10, 0), kCmdQuit);
}

TEST(BrowserRecordDeathTest, UseWithoutARecordStops) {
  EXPECT_DEATH(cacheInterrupt(), "no configuration installed");
  EXPECT_DEATH(commandForKey(0x10, 0), "no key bindings installed");
}

}  // namespace
