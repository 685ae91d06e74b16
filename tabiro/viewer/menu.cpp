// The selection menu. Its character codes decide, not the key bindings:
// 0 saves, 1 to 6 run viewers, anything else goes to the core.
#include "tabiro/viewer/menu.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/url_display.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "tabiro/config/media_types.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/child_failure.h"
#include "tabiro/viewer/command_line.h"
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

// One expanded template through COMSPEC /c; an empty line is not run. A
// command that fails leaves its own words on the screen until a key.
void runCommand(const Page& page, const char* templ) {
  char line[kViewerCommandField];
  expandCommand(page, templ, line, sizeof line);
  const char* comspec = hostComspec();
  if (!line[0] || !comspec || !*comspec) return;
  char switchC[] = "/c";
  char* argv[] = {const_cast<char*>(comspec), switchC, line, nullptr};
  ChildResult result{};
  int ran = hostRunChild(comspec, argv, &result);
  terminalDropTypedKeys();
  if (ran != 0) return;
  if (result.termination == kChildNormal && result.status != 0) tellChildFailure(result.status);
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
  menu->flags |= kViewShown;
  clearScreen();
  const MediaType* type = menu->page.mediaType;
  putUrl(menu->page.url);
  putString("\r\n");
  putString(type ? orEmpty(displayName(type)) : "");
  putString("\r\n");
  putString(tabiroText(kSaveToDiskText));
  for (int k = 1; type && k <= kViewerSlots; ++k) {
    const char* label = viewerLabel(type, k);
    if (!label) continue;  // an unlabelled slot leaves a gap in the numbers
    char number[8];
    snprintf(number, sizeof number, "[%d] ", k);
    putString(number);
    putString(label);
    putString("\r\n");
  }
  putString(tabiroText(kChooseNumberText));
  return 0;
}

void runViewer(View* menu, int i) {
  const MediaType* type = menu->page.mediaType;
  if (i >= kViewerSlots) return;
  int slot = i + 1;
  if (type && viewerLabel(type, slot) && viewerCommand1(type, slot)) {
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
