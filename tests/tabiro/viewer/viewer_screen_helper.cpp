#include "tabiro/viewer/viewer_screen_helper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/memory.h"
#include "support/scripted_machine.h"
#include "tabiro/config/media_types.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/key_names.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/document_saving.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/text_buffer.h"
#include "tabiro/viewer/view_table.h"

namespace {

const char* const kBindings[] = {
    "[UP] Back",         "[DOWN] Forth",      "[ROLLUP] ForthFast", "[ROLLDOWN] BackFast",
    "[CLR] Top",         "[HELP] Bottom",     "[X] ExecExternalViewer",
    "[TAB] RotateScreen", "[C] CloseScreen",  "[S] SaveSrc",
};

// Copies with the terminator into memory from hostAlloc, so that the core can release the string
// along with its document.
char* heapCopy(const std::string& text) {
  char* copy = static_cast<char*>(hostAlloc(text.size() + 1));
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

void ViewerScreenTest::SetUp() {
  startScriptedMachine(0x01, machineRows);
  for (const char* line : kBindings) ASSERT_EQ(addBindingLine(line), 0) << line;
  // The slash belongs to the prefix, which is put directly in front of file names.
  setWorkPrefix((dir.path + "/").c_str());
  // The script drops its first argument, the switch, and takes the second as the command. For
  // "copy a b" the unquoted set splits it at blanks, so cp gets a and b; paths in a copy must
  // therefore hold no blanks. Other commands go to sh unchanged.
  std::string comspec = dir.write("comspec.sh",
                                  "#!/bin/sh\n"
                                  "shift\n"
                                  "case \"$1\" in copy\\ *) set -- $1; cp \"$2\" \"$3\";;\n"
                                  "*) sh -c \"$1\";; esac\n");
  chmod(comspec.c_str(), 0755);
  setenv("COMSPEC", comspec.c_str(), 1);
}

void ViewerScreenTest::TearDown() {
  // Screens are closed while the scripted machine is still running.
  closeAllScreens();
  releaseText();
  unsetenv("COMSPEC");
  stopScriptedMachine();
}

Document* ViewerScreenTest::makeDoc(int16_t kind, const std::string& url, const std::string& body,
                                    const std::string& rendering, const std::string& links,
                                    const std::string& attributes) {
  Document* doc = static_cast<Document*>(hostAlloc(sizeof(Document)));
  memset(doc, 0, sizeof *doc);
  doc->kind = kind;
  doc->url = heapCopy(url);
  doc->mediaType = kind == kHtmlDocument ? findMediaType("text/html")
                   : kind == kTextDocument ? findMediaType("text/plain")
                                           : mediaTypeList();
  doc->saveFormats = kind == kHtmlDocument   ? htmlSaveFormats()
                     : kind == kTextDocument ? textSaveFormats()
                                             : otherSaveFormats();
  std::string n = std::to_string(++files);
  snprintf(doc->bodyPath, sizeof doc->bodyPath, "%s", dir.write("body" + n, body).c_str());
  if (kind == kHtmlDocument) {
    doc->prepared = true;
    snprintf(doc->textRenderingPath, kPathField, "%s", dir.write("text" + n, rendering).c_str());
    snprintf(doc->linkListPath, kPathField, "%s", dir.write("links" + n, links).c_str());
    if (!attributes.empty())
      snprintf(doc->attributesPath, kPathField, "%s", dir.write("attributes" + n, attributes).c_str());
  }
  return doc;
}

Screen* ViewerScreenTest::screenWith(Document* doc) {
  Screen* screen = openScreen();
  screen->document = doc;
  screen->view = makeView(doc);
  setViewScreen(screen->view, screen);
  pushView(screen->view);
  return screen;
}

std::vector<std::string> ViewerScreenTest::rows() {
  std::vector<std::string> all;
  for (int r = 0; r < kScreenRows; ++r) all.push_back(screenRow(r));
  return all;
}

std::string ViewerScreenTest::row(int r) { return screenRow(r); }

void ViewerScreenTest::key(const char* name, uint16_t ch, uint8_t shift) {
  scriptKey(keyNumberForName(name), ch, shift);
}

void ViewerScreenTest::deliverQueued() {
  while (scriptKeysLeft() > 0) {
    KeyEvent event = {};
    event.kind = 1;
    if (readKeyEvent(&event)) deliverKey(&event);
  }
}

std::string numberedLines(int count) {
  std::string text;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    snprintf(line, sizeof line, "line %02d\n", i);
    text += line;
  }
  return text;
}
