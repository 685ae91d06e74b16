#include <gtest/gtest.h>

#include <string>

#include "tests/tabiro/config/config_fixture.h"

namespace {

class SettingsTest : public ConfigTest {};

struct CompleteCase {
  const char* file;
  const char* s311;
  const char* s315;
};

TEST_F(SettingsTest, CompleteSettingsFillsOptionsWithABlank) {
  // An unset 311 keeps its default options, but one set to '' becomes a single blank. An unset 315
  // has no default text and becomes a blank as well.
  const CompleteCase cases[] = {
      {"", "'/O0 /G3 /Q1'", "' '"},
      {"[general]\n311 ''\n315 '-v'\n", "' '", "'-v'"},
      {"[general]\n311 '/X'\nbad\n", "'/X'", "' '"},  // also after a failed read
  };
  for (const auto& c : cases) {
    FreshConfiguration fresh;
    int code;
    read(c.file, &code);
    completeSettings();
    EXPECT_EQ(probe("s311"), c.s311) << c.file;
    EXPECT_EQ(probe("s315"), c.s315) << c.file;
  }
}

TEST_F(SettingsTest, GeneralDefaults) {
  EXPECT_EQ(cacheInterrupt(), 0x72);
  EXPECT_EQ(pageScrollAmount(), 12);
  EXPECT_EQ(machineTypeSetting(), 0x0F);
  EXPECT_EQ(ftpViaProxy(), 0);
  EXPECT_EQ(httpsViaFetch(), 0);
  EXPECT_EQ(proxyPort(), 8080);
  EXPECT_EQ(proxyHost(), nullptr);
  EXPECT_EQ(workDirectoryBase(), nullptr);
  EXPECT_STREQ(converterProgram(), "MOJI");
  // Read without completeSettings: unset option strings answer "", while unset programs, hosts and
  // directories answer null.
  EXPECT_STREQ(converterOptions(), "/O0 /G3 /Q1");
  EXPECT_EQ(cacheProgram(), nullptr);
  EXPECT_STREQ(cacheProgramOptions(), "");
  EXPECT_STREQ(fetchOptions(), "");
}

// Setting 105 caps a wide UTF-8 console: 0 (the default) is the
// terminal's width, any other value the widest console, a byte as the
// others are; the code past it is no byte setting.
TEST_F(SettingsTest, WidestConsole) {
  const struct {
    const char* file;
    int widest;
  } cases[] = {
      {"", 0},
      {"[general]\n105 80\n", 80},
      {"[general]\n105 $FF\n", 255},
      {"[general]\n105 336\n", 80},  // the low 8 bits
      {"[general]\n105 80\n105 0\n", 0},  // the later line wins
      {"[general]\n106 80\n", 0},
      {"[general]\n104 80\n", 0},
  };
  for (const auto& c : cases) {
    FreshConfiguration fresh;
    int code;
    read(c.file, &code);
    EXPECT_EQ(code, 0) << c.file;
    EXPECT_EQ(widestConsole(), c.widest) << c.file;
  }
}

TEST_F(SettingsTest, AccessorsOutsideTheirClassAnswerNothing) {
  EXPECT_EQ(byteSetting(107), 0);
  EXPECT_EQ(byteSetting(200), 0);
  EXPECT_EQ(wordSetting(201), 0);
  EXPECT_EQ(stringSetting(317), nullptr);
  EXPECT_EQ(setStringSetting(317, "x"), -1);
}

}  // namespace
