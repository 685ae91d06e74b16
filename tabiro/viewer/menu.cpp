// The selection menu. Its character codes decide, not the key bindings:
// 0 saves, 1 to 6 run viewers (the definition file's, or the system's
// in the numbers it leaves free), anything else goes to the core.
#include "tabiro/viewer/menu.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/url_display.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_code.h"
#include "platform/text_table.h"
#include "platform/work_names.h"
#include "tabiro/config/media_types.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/child_failure.h"
#include "tabiro/viewer/command_line.h"
#include "tabiro/viewer/system_viewers.h"
#include "tabiro/viewer/view_record.h"
#include "tabiro/viewer/view_requests.h"

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

// The document's URL as every shown URL is: readable, its host plain.
// It may take several rows; only one too long for any page is cut.
void putUrl(const char* url) {
  char shown[kUrlLineSize];
  fitUrlToColumns(orEmpty(url), kUrlLineSize - 1, tabiroText(kEllipsisText), shown, sizeof shown);
  putString(shown);
}

// A line through COMSPEC /c: its exit status, -1 when it did not run or
// did not end by itself. Keys typed while a viewer ran went to it and are
// dropped; a mailcap test reads none, so keys typed meanwhile stay.
int runLine(const char* line, bool viewer) {
  const char* comspec = hostComspec();
  if (!line[0] || !comspec || !*comspec) return -1;
  char switchC[] = "/c";
  char* argv[] = {const_cast<char*>(comspec), switchC, const_cast<char*>(line), nullptr};
  ChildResult result{};
  int ran = hostRunChild(comspec, argv, &result);
  if (viewer) terminalDropTypedKeys();
  if (ran != 0 || result.termination != kChildNormal) return -1;
  return result.status;
}

int runTest(const char* line) { return runLine(line, false); }

// A viewer's line; one that fails leaves its own words on the screen
// until a key. True when it ended with status 0.
bool runViewerLine(const char* line) {
  int status = runLine(line, true);
  if (status > 0) tellChildFailure(status);
  return status == 0;
}

// One expanded template of the definition file.
void runCommand(const Page& page, const char* templ) {
  char line[kViewerCommandField];
  expandCommand(page, templ, line, sizeof line);
  runViewerLine(line);
}

void tellMissing(const char* program) {
  char line[kScreenColumns * 2 + 64];
  snprintf(line, sizeof line, tabiroText(kViewerNotFoundText), program);
  putString(line);
  KeyEvent event;
  waitKeyEvent(&event);
}

// The definition file's texts are Shift_JIS; the console shows the host's
// code.
void putDefinitionText(const char* sjis) {
  char shown[kRowTextField];
  cp932ToHostText(sjis, shown, sizeof shown);
  putString(shown);
}

// The system's files are in the locale's code (UTF-8 unless it is
// Shift_JIS); the console shows the host's. Cut to what one row leaves
// beside the number and the note.
enum { kSystemLabelColumns = 48 };
void putSystemLabel(const MailcapEntry& e) {
  const char* label = e.description[0] ? e.description : e.command;
  char shown[kMailcapCommandField];
  if (hostLocaleIsShiftJis())
    boundedCopy(shown, sizeof shown, label);
  else
    utf8ToHostText(label, shown, sizeof shown);
  shown[hostColumnsCut(shown, kSystemLabelColumns)] = '\0';
  putString(shown);
  putString(tabiroText(e.copiousOutput ? kSystemViewerOutputText : kSystemViewerText));
}

// A mailcap entry: its output, when it is text to page, becomes a page of
// the screen (the view may be gone then). False when the menu stays.
bool runSystemViewer(View* menu, const MailcapEntry& e) {
  static int outputs = 0;  // numbers the outputs of this run's work directory
  char output[kHostPathField] = "";
  if (e.copiousOutput) {
    char name[kWorkNameMax + 1];
    snprintf(name, sizeof name, kViewerOutputFormat, outputs++ % kViewerOutputCount);
    snprintf(output, sizeof output, "%s%s", orEmpty(menu->page.workPrefix), name);
  }
  char line[kViewerCommandField];
  if (!expandMailcapCommand(e.command, menu->page.contentPath, menu->page.typeName,
                            e.copiousOutput ? output : nullptr, line, sizeof line))
    return false;
  if (!runViewerLine(line) || !e.copiousOutput || !menu->screen) return false;
  char url[sizeof "file://" + kHostPathField];
  if (fileUrlFromPath(output, url, sizeof url, kHostFlavour) != 0) return false;
  requestCore(menu->screen, ViewRequest{ViewRequestKind::kFollow, nullptr, url, nullptr, false});
  return true;
}

}  // namespace

View* createMenuView(const Page& page) {
  View* v = new (std::nothrow) View{};
  if (v) {
    v->type = kMenuView;
    v->page = page;
  }
  return v;
}

void destroyMenuView(View* menu) { delete menu; }

void hideMenu(View* menu) { menu->flags &= uint8_t(~kViewShown); }

int drawMenu(View* menu) {
  // The tests of mailcap entries run before anything is drawn.
  static MenuChoices choices;  // large; the menu is drawn by one caller at a time
  menuChoices(menu->page, runTest, &choices);
  menu->flags |= kViewShown;
  clearScreen();
  const MediaType* type = menu->page.mediaType;
  putUrl(menu->page.url);
  putString("\r\n");
  putDefinitionText(type ? orEmpty(displayName(type)) : "");
  putString("\r\n");
  putString(tabiroText(kSaveToDiskText));
  for (int k = 1; k <= kViewerSlots; ++k) {
    const MenuChoice& c = choices.slot[k];
    if (c.kind == ChoiceKind::kNone) continue;  // an unlabelled slot leaves a gap in the numbers
    char number[8];
    snprintf(number, sizeof number, "[%d] ", k);
    putString(number);
    if (c.kind == ChoiceKind::kSystem) {
      putSystemLabel(choices.entries[c.entry]);
    } else {
      putDefinitionText(orEmpty(viewerLabel(type, k)));
      if (c.missing) {
        char note[96];
        snprintf(note, sizeof note, tabiroText(kViewerMissingText), c.program);
        putString(note);
      }
    }
    putString("\r\n");
  }
  putString(tabiroText(kChooseNumberText));
  return 0;
}

void runViewer(View* menu, int i) {
  const MediaType* type = menu->page.mediaType;
  if (i >= kViewerSlots) return;
  int slot = i + 1;
  static MenuChoices choices;  // as drawMenu's
  menuChoices(menu->page, runTest, &choices);
  const MenuChoice& c = choices.slot[slot];
  if (c.kind == ChoiceKind::kSystem) {
    if (runSystemViewer(menu, choices.entries[c.entry])) return;
  } else if (c.kind == ChoiceKind::kShipped && c.missing) {
    tellMissing(c.program);
  } else if (type && viewerLabel(type, slot) && viewerCommand1(type, slot)) {
    runCommand(menu->page, viewerCommand1(type, slot));
    if (const char* second = viewerCommand2(type, slot)) runCommand(menu->page, second);
  }
  drawMenu(menu);
}

void menuKey(View* menu, const KeyEvent* event) {
  if (event->kind != 1) return;
  uint16_t c = event->ch;
  if (c == '0') {
    if (menu->screen) requestCore(menu->screen, ViewRequest{ViewRequestKind::kSave, nullptr, nullptr, nullptr, false});
  } else if (c >= '1' && c <= '9') {
    runViewer(menu, c - '1');
  } else {
    passKeyToCore(menu->screen, event);
  }
}
