#include "tabiro/config/user_definition.h"

#include <gtest/gtest.h>

#include <string>

#include "support/env_var.h"
#include "support/sjis.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/key_names.h"
#include "tests/tabiro/config/config_fixture.h"

namespace {

struct PathCase {
  const char* config;  // XDG_CONFIG_HOME, null: unset
  const char* home;
  const char* path;    // null: none
};

TEST(UserDefinitionPath, XdgConfigHomeElseHomesConfig) {
  const PathCase cases[] = {
      {"/x/conf", "/home/u", "/x/conf/tabiro/TABIRO.DEF"},
      {nullptr, "/home/u", "/home/u/.config/tabiro/TABIRO.DEF"},
      {"relative/conf", "/home/u", "/home/u/.config/tabiro/TABIRO.DEF"},
      {"", "/home/u", "/home/u/.config/tabiro/TABIRO.DEF"},
      {nullptr, nullptr, nullptr},
      {nullptr, "", nullptr},
  };
  for (const PathCase& c : cases) {
    EnvVar config("XDG_CONFIG_HOME", c.config), home("HOME", c.home);
    char out[256];
    int rc = userDefinitionPath(out, sizeof out);
    EXPECT_EQ(rc == 0 ? std::string(out) : std::string("(none)"), c.path ? c.path : "(none)")
        << (c.config ? c.config : "-") << " " << (c.home ? c.home : "-");
  }
  EnvVar config("XDG_CONFIG_HOME", "/x/conf");
  char small[20];
  EXPECT_EQ(userDefinitionPath(small, sizeof small), -1);  // does not fit
}

// The shipped file, then a user's file through the user's special
// settings (as start-up reads them): each line changes what it names.
class UserFileTest : public ConfigTest {
 protected:
  void readShippedThenUser(const std::string& user) {
    int code;
    std::string shipped = std::string(TABIRO_SOURCE_DIR) + "/dist/TABIRO.DEF";
    ASSERT_EQ(readDefinitionFile(shipped.c_str(), kSpecials, &code), 0) << code;
    shippedBindings_ = bindingCount();
    static constexpr SpecialSetting kUser[] = {{1, rebindLine}, {11, addUserExtensionRule}};
    ASSERT_EQ(readDefinitionFile(write(user, "USER.DEF").c_str(), kUser, &code), 0) << code;
  }
  static int16_t command(const char* key, uint16_t shift = 0) {
    return commandForKey(keyNumberForName(key), shift);
  }
  int shippedBindings_ = 0;
};

TEST_F(UserFileTest, ChangesOnlyWhatItNames) {
  readShippedThenUser(
      "[general]\n101 3\n"
      "1 [J] Bottom\n"    // the shipped J is Forth
      "1 [Z] Help\n"      // unbound in the shipped file
      "1 \\[Z] Top\n1 \\[Z] Quit\n"  // within the user's file the later line wins
      "11 md text/html\n"  // the shipped md is text/plain
      "11 zz x/one\n11 zz x/two\n"
      "[mediatype image/png]\n310 'mine'\n"
      "[mediatype text/x-new]\n301 'new'\n");
  EXPECT_EQ(pageScrollAmount(), 3);
  EXPECT_EQ(httpsViaFetch(), 1);  // a shipped setting the user file leaves alone
  EXPECT_EQ(command("J"), kCmdBottom);
  EXPECT_EQ(command("Z"), kCmdHelp);
  EXPECT_EQ(command("Z", kShiftBit), kCmdQuit);
  EXPECT_EQ(command("K"), kCmdBack);  // shipped bindings stay
  EXPECT_EQ(command("Q"), kCmdQuit);
  EXPECT_EQ(bindingCount(), shippedBindings_ + 2);
  EXPECT_STREQ(mediaTypeName(mediaTypeForExtension("md")), "text/html");
  EXPECT_STREQ(mediaTypeName(mediaTypeForExtension("txt")), "text/plain");
  ExtensionRule* first = extensionRules();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->extension, "md");
  EXPECT_STREQ(first->next->mediaType, "x/one");
  EXPECT_STREQ(first->next->next->mediaType, "x/two");
  MediaType* png = findMediaType("image/png");
  EXPECT_STREQ(viewerLabel(png, 1), "mine");
  EXPECT_EQ(std::string(displayName(png)), sjis("PNG 画像"));
  EXPECT_NE(viewerCommand1(png, 2), nullptr);  // the shipped xdg-open stays
  ASSERT_NE(findMediaType("text/x-new"), nullptr);
  EXPECT_STREQ(displayName(findMediaType("text/x-new")), "new");
}

}  // namespace
