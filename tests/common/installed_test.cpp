// The installed record: installing hands back the one replaced, so a
// test's fresh record puts the earlier one back; reading none stops.
#include "common/installed.h"

#include <gtest/gtest.h>

TEST(Installed, InstallHandsBackTheOneReplaced) {
  Installed<int> current("number");
  int a = 1, b = 2;
  EXPECT_EQ(current.install(&a), nullptr);
  EXPECT_EQ(current.install(&b), &a);
  EXPECT_EQ(&current.get(), &b);
  EXPECT_EQ(current.install(&a), &b);
  EXPECT_EQ(current.get(), 1);
  EXPECT_EQ(current.install(nullptr), &a);
  EXPECT_DEATH(current.get(), "tabiro: no number installed");
}
