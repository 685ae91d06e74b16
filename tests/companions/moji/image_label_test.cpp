// What an image shows after its mark: its alt text, else its file name; an
// empty alt says the image adds nothing, except in a link that would then
// show nothing but its marks.
#include <gtest/gtest.h>

#include <string>

#include "companions/moji/moji_check_helper.h"

namespace {

TEST(ImageLabel, AltElseFileNameAndANameForAnEmptyLink) {
  struct Case {
    const char* name;
    const char* page;
    const char* text;  // UTF-8
  } cases[] = {
      {"alt text", "<p>[0]<img src=a/logo.png alt=Logo>", "[0]Logo\n"},
      {"no alt: the file name", "<p>[0]<img src=a/logo.png?v=2>", "[0]logo.png\n"},
      {"empty alt alone: nothing", "<p>x [0]<img src=a/logo.png alt=\"\"> y", "x [0] y\n"},
      {"empty alt in a link: the file name", "<p>#0&gt;<a href=h>[1]<img src=a/home.gif alt=\"\"></a>",
       "#0>[1]home.gif\n"},
      {"blank alt in a link", "<p>#0&gt;<a href=h>[1]<img src=home.gif alt=\"  \"></a>", "#0>[1]home.gif\n"},
      {"a link with text of its own keeps the empty alt",
       "<p>#0&gt;<a href=h>[1]<img src=home.gif alt=\"\"> Home</a>", "#0>[1] Home\n"},
      {"a link whose other image has alt text",
       "<p>#0&gt;<a href=h>[1]<img src=l.gif alt=\"\">[2]<img src=r.gif alt=Next></a>", "#0>[1][2]Next\n"},
      {"a name anchor is no link", "<p><a name=n>[0]<img src=home.gif alt=\"\"></a>", "[0]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = renderPage(c.page);
    EXPECT_EQ(toUtf8(got), c.text);
    for (const std::string& p : renderingProblems(c.page, got)) ADD_FAILURE() << p;
  }
}

}  // namespace
