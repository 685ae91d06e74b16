/*
 * Feeds directHostList a table of environment lists, with loopback going through the proxy or not,
 * and compares the comma-separated result. Blanks around the list are dropped, a lone "*" gets no
 * loopback names added, and the caller frees what it receives.
 */
#include "companions/netgrab/proxy_bypass.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ListCase {
  const char* environment;  // null: neither variable set
  bool loopbackViaProxy;
  const char* list;
};

TEST(DirectHostList, TheEnvironmentsListThenLoopbackUnlessAsked) {
  const ListCase cases[] = {
      {nullptr, false, "localhost,127.0.0.1,::1"},
      {"", false, "localhost,127.0.0.1,::1"},
      {" example.org,.corp ", false, "example.org,.corp,localhost,127.0.0.1,::1"},
      {"*", false, "*"},
      {" * ", false, "*"},
      {nullptr, true, ""},
      {"example.org", true, "example.org"},
  };
  for (const ListCase& c : cases) {
    char* list = directHostList(c.environment, c.loopbackViaProxy);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list, c.list) << (c.environment ? c.environment : "(unset)");
    free(list);
  }
}

}  // namespace
