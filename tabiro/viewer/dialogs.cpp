// The core's dialogs, drawn. Everything shown is cut to the screen's
// width, so no row wraps and scrolls the page out of step.
#include "tabiro/viewer/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/view_table.h"

namespace {

constexpr int kNumberCapacity = 8;  // a control's or an option's number, 7 digits
constexpr int kRowField = kRowTextField;  // one row of the widest console
// The columns a list entry's mark takes ("*[nnn] ") and a little more.
constexpr int kListMarkColumns = 8;
// The user-name prompt's own words (" のユーザー名>" after a host, and
// "「」のユーザー名>" around a realm), the columns the prompt leaves for
// the name typed after it, and the mark a host cut at its start begins with.
constexpr int kUserPromptColumns = 14;
constexpr int kRealmPromptColumns = 17;
constexpr int kNameRoom = 16;
constexpr int kEllipsisColumns = 2;

const char kPinLabel[] = "Pinned-Key: ";

struct TrustRows {
  char text[kTrustRowsMax][kRowField];
  int count = 0;
};

// text cut to the row; nothing when the rows are full.
void addRow(TrustRows* rows, const char* text, size_t length) {
  if (rows->count >= kTrustRowsMax) return;
  char* row = rows->text[rows->count++];
  size_t n = hostColumnsCut(text, screenTextColumns());
  if (n > length) n = textCutLength(hostTextCode(), text, length);
  if (n >= size_t(kRowField)) n = textCutLength(hostTextCode(), text, kRowField - 1);
  memcpy(row, text, n);
  row[n] = '\0';
}

// The reason over at most two rows, broken at a blank where one fits.
void addReason(TrustRows* rows, const char* text) {
  constexpr int kReasonRows = 2;  // netgrab's reason is one line of libcurl's, seldom over two rows
  size_t columns = size_t(screenTextColumns());
  for (int i = 0; i < kReasonRows && *text; ++i) {
    size_t fit = hostColumnsCut(text, int(columns));
    size_t cut = fit;
    if (text[fit] && i + 1 < kReasonRows) {
      for (size_t j = fit; j > columns / 2; --j)
        if (text[j] == ' ') {
          cut = j;
          break;
        }
    }
    addRow(rows, text, cut);
    text += cut;
    while (*text == ' ') ++text;
  }
}

// The key with its label, or alone when the row cannot hold both, as a
// cut key is no key.
void addPin(TrustRows* rows, const char* pin) {
  char row[kRowField];
  snprintf(row, sizeof row, "%s%s", kPinLabel, pin);
  addRow(rows, strlen(row) <= size_t(screenTextColumns()) ? row : pin, kRowField);
}

// A clean screen for the certificate's rows: the view on display painted
// again, or an empty screen while the display is suspended (between
// pages, where the fetch program may have printed).
void clearForQuestion() {
  if (viewTable().displayActive) return repaintDisplay();
  clearScreen();
}

// The rows above the bottom line, the last one just above it.
void drawAboveQuestion(const TrustRows& rows) {
  int first = screenLines() - 1 - rows.count;
  for (int i = 0; i < rows.count; ++i) {
    if (first + i < 0) continue;
    setCursor(0, first + i);
    eraseToEndOfLine();
    putString(rows.text[i]);
  }
}

}  // namespace

int askOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent) {
  bool redraw = false;
  int result = editOnBottomLine(prompt, buffer, capacity, finalEvent, &redraw);
  if (redraw) redrawDisplay();
  return result;
}

int askSecretOnBottomLine(const char* prompt, char* buffer, int capacity) {
  return editSecretOnBottomLine(prompt, buffer, capacity);
}

bool askYesNo(const char* question) {
  putPrompt(question);
  KeyEvent event{};
  bool yes = waitKeyEvent(&event) && (event.ch == 'y' || event.ch == 'Y');
  giveBottomLineBack();
  return yes;
}

namespace {

// The number typed: -1 when it was left with ESC, empty, negative or not
// all digits.
int typedNumber(int result, const char* typed) {
  if (result != kEditTaken || !typed[0]) return -1;
  char* end = nullptr;
  long n = strtol(typed, &end, 10);
  return *end || n < 0 ? -1 : int(n);
}

// The entries first to first + shown - 1 on the rows above the bottom line.
void drawEntries(const ListRow* rows, int first, int shown) {
  int lines = screenLines();
  for (int i = 0; i < shown; ++i) {
    const ListRow& row = rows[first + i];
    setCursor(0, lines - 1 - shown + i);
    eraseToEndOfLine();
    char mark[16];
    snprintf(mark, sizeof mark, "%s[%d] ", row.marked ? "*" : " ", first + i);
    putString(mark);
    const char* label = row.label ? row.label : "";
    char* cut = hostStrndup(label, hostColumnsCut(label, screenTextColumns() - kListMarkColumns));
    putString(cut ? cut : "");
    hostFree(cut);
  }
}

// The page a list opens at: the one that holds its first marked entry, so
// a chosen option far down is in view; the first page when none is.
int openingEntry(const ListRow* rows, int count, int shown) {
  int marked = 0;
  while (marked < count && !rows[marked].marked) ++marked;
  if (marked == count) return 0;
  int first = marked / shown * shown;
  return first + shown > count ? count - shown : first;
}

// A page on or back; the last page is a full one, ending at the last entry.
int turnedEntry(int first, int result, int count, int shown) {
  int to = result == kEditPageOn ? first + shown : first - shown;
  if (to + shown > count) to = count - shown;
  return to < 0 ? 0 : to;
}

}  // namespace

int askNumber(const char* prompt) {
  char number[kNumberCapacity] = "";
  return typedNumber(askOnBottomLine(prompt, number, sizeof number, nullptr), number);
}

int chooseFromList(const ListRow* rows, int count, const char* prompt) {
  int shown = screenLines() - 1;
  if (shown <= 0) return askNumber(prompt);
  if (count <= shown) {
    drawEntries(rows, 0, count);
    return askNumber(prompt);
  }
  // A list longer than the rows turns its pages while the number is
  // typed; the prompt says which entries stand above it.
  int first = openingEntry(rows, count, shown);
  char number[kNumberCapacity] = "";
  for (;;) {
    drawEntries(rows, first, shown);
    char part[kRowField];
    snprintf(part, sizeof part, tabiroText(kListPartText), first, first + shown - 1, count);
    boundedAppend(part, sizeof part, prompt);
    bool redraw = false;
    int result = editOrPageOnBottomLine(part, number, sizeof number, nullptr, &redraw);
    if (redraw) redrawDisplay();
    if (result != kEditPageOn && result != kEditPageBack) return typedNumber(result, number);
    first = turnedEntry(first, result, count, shown);
  }
}

namespace {

// The user-name prompt: the refusal, the host, the realm.
void loginPrompt(const LoginQuestion& q, char* prompt, size_t size) {
  prompt[0] = '\0';
  if (q.refused) boundedCopy(prompt, size, tabiroText(kLoginRefusedText));
  size_t used = strlen(prompt);
  int room = screenTextColumns() - int(used) - kNameRoom;
  const char* host = q.host ? q.host : "?";
  const char* realm = q.realm ? q.realm : "";
  int hostRoom = room - (realm[0] ? kRealmPromptColumns : kUserPromptColumns);
  const char* shown = host;
  char cut[kRowField];
  if (int(strlen(host)) > hostRoom && hostRoom > kEllipsisColumns) {
    snprintf(cut, sizeof cut, "%s%s", tabiroText(kEllipsisText),
             host + strlen(host) - size_t(hostRoom - kEllipsisColumns));
    shown = cut;
  }
  if (!realm[0]) {
    snprintf(prompt + used, size - used, tabiroText(kUserPromptText), shown);
    return;
  }
  // The realm takes what the row leaves beside the host, the words and the typed name.
  int realmRoom = room - hostTextWidth(shown) - kRealmPromptColumns;
  char shownRealm[kRowField];
  visibleText(realm, shownRealm, sizeof shownRealm);
  shownRealm[hostColumnsCut(shownRealm, realmRoom > 0 ? realmRoom : 0)] = '\0';
  snprintf(prompt + used, size - used, tabiroText(kRealmPromptText), shown, shownRealm);
}

}  // namespace

bool askUserAndPassword(const LoginQuestion& q, LoginAnswer* a) {
  char prompt[kRowField];
  loginPrompt(q, prompt, sizeof prompt);
  a->user[0] = a->password[0] = '\0';
  bool given = askOnBottomLine(prompt, a->user, sizeof a->user, nullptr) == kEditTaken &&
               a->user[0] &&
               askSecretOnBottomLine(tabiroText(kPasswordPromptText), a->password,
                                     sizeof a->password) == kEditTaken;
  cursorToBottomRow(screenLines());
  eraseToEndOfLine();
  return given;
}

bool askTrust(const TrustQuestion& q) {
  TrustRows rows;
  addReason(&rows, q.reason ? q.reason : "");
  for (int i = 0; i < q.lineCount && i < kTrustRowsMax; ++i) addRow(&rows, q.lines[i], strlen(q.lines[i]));
  if (q.pin && q.pin[0]) addPin(&rows, q.pin);
  clearForQuestion();  // what the fetch program printed goes
  drawAboveQuestion(rows);
  bool yes = askYesNo(tabiroText(kTrustCertificateText));
  clearForQuestion();
  return yes;
}

void showSheet(const char* text) {
  suspendDisplay();
  putString(text);
  KeyEvent key;
  waitKeyEvent(&key);  // any key, ESC included, returns; so does a lost keyboard
  resumeDisplay();
}
