// Command line and order file; see settings.h.
#include "tagsift/settings.h"

#include <cstdlib>

#include "common/program_info.h"
#include "common/strings.h"
#include "platform/textstream.h"
#include "protocol/tagsift_order.h"
#include "tagsift/messages.h"

namespace {

// "-" starts an option. "/" does too on DOS, but on the host it starts an
// absolute path, so there a path is what it is taken for.
bool isOption(const char* arg) { return arg[0] == '-'; }

void printMessage(const char* format, const char* argument) {
  TextStream* err = textStderr();
  textPuts("[", err);
  textPrintf(err, format, argument);
  textPuts("]\a\n", err);
}

// What one fed line's result means for the reading: true to go on.
bool reportLineResult(int result, const char* path, const char* line) {
  if (result == kFieldBadLine) {
    printMessage(tagsiftText(kBadLineText), path);
    textPuts(line, textStderr());
  } else if (result == kFieldNoRoom) {
    printMessage(tagsiftText(kNoMemoryText), nullptr);
  }
  return result == kFieldTaken;
}

// Lines are read whole, however long: a long Base-URI must not break the
// order apart and lose the fields after it.
void readFields(TextStream* in, FieldReader* reader, const char* path) {
  for (;;) {
    size_t length = 0;
    char* line = textReadLine(in, &length);
    if (!line) {
      if (length == size_t(-1))
        reportLineResult(kFieldNoRoom, path, "");
      else
        reportLineResult(addFieldLine(reader, ""), path, "");
      return;
    }
    trimRight(line);
    bool more = reportLineResult(addFieldLine(reader, line), path, line);
    free(line);
    if (!more) return;
  }
}

}  // namespace

int parseCommandLine(int argc, char** argv, CommandLine* line) {
  *line = CommandLine{nullptr, nullptr, nullptr, nullptr, kNoStandardOption};
  int plain = 0;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (StandardOption asked = standardOption(arg)) {
      line->standard = asked;
      return 0;
    }
    if (isOption(arg)) {
      usage = true;
      if (!line->unknown) line->unknown = arg;
    } else if (arg[0] == '@') {
      line->orderPath = arg + 1;
    } else if (++plain == 1) {
      line->target = arg;
    } else if (plain == 2) {
      line->baseUrl = arg;
    } else {
      usage = true;
    }
  }
  if (!line->orderPath && !line->target) usage = true;
  return usage ? -1 : 0;
}

void readOrderFile(const char* path, FieldList** holder) {
  *holder = nullptr;
  TextStream* in = textOpen(path, "r");
  if (!in) {
    printMessage(tagsiftText(kOpenFailedText), path);
    return;
  }
  FieldReader reader;
  if (openFieldList(&reader, holder) != 0) {
    printMessage(tagsiftText(kNoMemoryText), nullptr);
  } else {
    readFields(in, &reader, path);
    closeFieldReader(&reader);
  }
  textClose(in);
}

RunSettings settingsFrom(const CommandLine& line, FieldList* const* order) {
  if (!line.orderPath) return RunSettings{line.target, line.baseUrl, "", nullptr};
  if (!order || !*order) return RunSettings{nullptr, nullptr, "", nullptr};
  const char* prefix = findOrderField(order, siftFieldName(kSiftOutputPath));
  return RunSettings{findOrderField(order, siftFieldName(kSiftTarget)),
                     findOrderField(order, siftFieldName(kSiftBaseUri)), prefix ? prefix : "",
                     findOrderField(order, siftFieldName(kSiftFragmentOutput))};
}
