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
  EXPECT_STREQ(converterOptions(), "/O0 /G3 /Q1");
  EXPECT_EQ(cacheProgram(), nullptr);
  EXPECT_STREQ(cacheProgramOptions(), "");
  EXPECT_STREQ(fetchOptions(), "");
}

TEST_F(SettingsTest, AccessorsOutsideTheirClassAnswerNothing) {
  EXPECT_EQ(byteSetting(105), 0);
  EXPECT_EQ(byteSetting(200), 0);
  EXPECT_EQ(wordSetting(201), 0);
  EXPECT_EQ(stringSetting(317), nullptr);
  EXPECT_EQ(setStringSetting(317, "x"), -1);
}

}  // namespace
