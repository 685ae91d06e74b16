// The dialogs of the core with the user. The core hands each one over as
// data and gets the user's answer back; this unit draws it. Questions on
// the bottom line stand over the page on display (or alone while the
// display is suspended); the certificate's rows stand above its question;
// the page information takes the whole screen.
#pragma once
#include <cstddef>

#include "platform/limits.h"

// A user name or a password typed on the bottom line.
inline constexpr int kLoginNameField = 256;
// At most this many rows stand above the certificate question: two of the
// reason, the report's names and dates and the key, on a 24-row screen
// with the page's top still in view.
inline constexpr int kTrustRowsMax = 8;

struct KeyEvent;

// The prompt and the line editor on the bottom line over the view on
// display; the edit's result (0 for RETURN, -1 for ESC), and in
// finalEvent (when not null) the key that ended it. The view is whole
// again afterwards, also when a long text scrolled it.
int askOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent);
// The same for a hidden edit (a password).
int askSecretOnBottomLine(const char* prompt, char* buffer, int capacity);
// True only for "y" or "Y"; any other key, RETURN included, is no.
bool askYesNo(const char* question);
// A number typed on the bottom line; -1 when it was left with ESC, empty,
// negative or not all digits.
int askNumber(const char* prompt);

// One entry of a list to choose from: its label (Shift_JIS) and whether
// it is chosen now.
struct ListRow {
  const char* label;
  bool marked;
};
// The entries over the rows above the bottom line ("*[n] label", each cut
// to the row), the prompt under them; the number typed (askNumber), which
// need not name an entry. A list longer than the rows shows a page of
// them, at first the one with the first marked entry; ROLLUP and ROLLDOWN
// turn the pages while the number is typed, the last page ending at the
// last entry, and the prompt starts with the entries shown and the count
// ("37-59/60 ..."). The page is drawn whole again by whoever shows it
// next.
int chooseFromList(const ListRow* rows, int count, const char* prompt);

// The login a 401 asks for: the server that asked (its host, and port
// when it is not the default), the realm as it names it ("" for none), and
// whether it turned the last login down (the user-name prompt says so
// first).
struct LoginQuestion {
  const char* host;
  const char* realm;
  bool refused;
};
struct LoginAnswer {
  char user[kLoginNameField];
  char password[kLoginNameField];  // never shown; the caller wipes it
};
// The user name, then the password; false when either is left with ESC
// or the name is empty. The prompt names the host first and whole where
// it fits (a longer one keeps its end, which names its domain), then the
// realm in what the row leaves. The bottom row is empty afterwards.
bool askUserAndPassword(const LoginQuestion& q, LoginAnswer* a);

// A certificate that failed: the reason (the fetch program's), the lines
// of its report as they are to be read (subject, issuer, dates) and the
// key that y trusts, or null.
struct TrustQuestion {
  const char* reason;
  const char* lines[kTrustRowsMax];
  int lineCount;
  const char* pin;
};
// Over a clean screen: the reason over at most two rows (broken at a
// blank), the lines, then "Pinned-Key: " and the key (the key alone where
// the row cannot hold both), each cut to the screen's width, and the
// question on the bottom line; true only for y. The screen is clean again
// afterwards.
bool askTrust(const TrustQuestion& q);

// A text of whole rows (CR LF) on the screen, the display suspended, until
// any key; the view comes back.
void showSheet(const char* text);
