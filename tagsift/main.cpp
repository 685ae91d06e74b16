// tagsift: the link extractor. Writes the marked page and the link list of
// one HTML file; see tagsift/run.h.
#include "platform/console_filter.h"
#include "platform/locale_code.h"
#include "platform/locale_text.h"
#include "platform/textstream.h"
#include "tagsift/run.h"

int main(int argc, char** argv) {
  useLocaleTextCode();  // its messages in the locale's code
  installLocaleStreams();  // and in its code on a terminal or redirected
  installConsoleFilter();
  int status = runTagsift(argc, argv);
  textFlush(textStdout());
  textFlush(textStderr());
  return status;
}
