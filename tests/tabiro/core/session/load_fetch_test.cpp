// The "goto URL" line a load writes while the page is fetched: the URL as
// every shown URL is, its user-info a mark, on one row of the console.
#include "tabiro/core/session/load_fetch.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/textstream.h"
#include "support/host_code.h"
#include "support/sjis.h"
#include "tabiro/console/screen.h"

namespace {

std::string gotoLine(const char* url) {
  testing::internal::CaptureStdout();
  writeGotoLine(url);
  textFlush(textStdout());
  return testing::internal::GetCapturedStdout();
}

TEST(GotoLine, HidesTheUserInfoAndKeepsToOneRow) {
  const std::string path = "/" + std::string(200, 'p');
  struct Case {
    const char* what;
    TextCode code;
    int columns;
    std::string url;
    std::string shown;  // UTF-8; in Shift_JIS compared as Shift_JIS
  } cases[] = {
      {"a short URL as it is", TextCode::kShiftJis, 80, "http://h/a", "http://h/a"},
      {"the password left out", TextCode::kShiftJis, 80, "http://user:secret@127.0.0.1:8080/p",
       "http://…@127.0.0.1:8080/p"},
      {"a user name posing as the host", TextCode::kShiftJis, 80, "http://www.bank.example@127.0.0.1/",
       "http://…@127.0.0.1/"},
      {"a control byte shown, not sent to the terminal", TextCode::kShiftJis, 80, "http://h/\x1b[2Jx",
       "http://h/%1B[2Jx"},
      // "goto " and 74 columns: the 79 of the 80-column console.
      {"a long path cut in its middle", TextCode::kShiftJis, 80, "http://h.test" + path,
       "http://h.test/" + std::string(28, 'p') + "…" + std::string(30, 'p')},
      // 114 columns, "…" one of them on a terminal drawing it narrow.
      {"as wide as a wide console's row", TextCode::kUtf8, 120, "http://u:pw@h.test" + path,
       "http://…@h.test/" + std::string(48, 'p') + "…" + std::string(49, 'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostCodeScope code(c.code);
    setWrittenColumns(c.columns);
    std::string shown = c.code == TextCode::kShiftJis ? sjis(c.shown) : c.shown;
    EXPECT_EQ(gotoLine(c.url.c_str()), "\ngoto " + shown + "\n");
  }
  setWrittenColumns(0);
}

}  // namespace
