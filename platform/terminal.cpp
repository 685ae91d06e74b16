// The host terminal. Owns: the raw mode and the modes switched on with it
// (key reports, bracketed paste, alternate screen), giving them back at
// close, at exit, on SIGINT/SIGTERM/SIGHUP and around child programs, the
// key source that feeds the decoder, the ambiguous-width measurement, the
// cursor query after children (never waited for), and the resize.
#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console_filter.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/process.h"
#include "platform/textstream.h"
#include "platform/workdir.h"

namespace {

// Switched on after raw mode: alternate screen, xterm modifyOtherKeys 2
// (tmux turns it into CSI-u), the kitty protocol's disambiguation level,
// bracketed paste. The reverse order gives them back.
const char kTakeModes[] = "\x1b[?1049h\x1b[>4;2m\x1b[>1u\x1b[?2004h";
const char kKeyModesOn[] = "\x1b[>4;2m\x1b[>1u\x1b[?2004h";
const char kKeyModesOff[] = "\x1b[?2004l\x1b[<u\x1b[>4;0m";
// After a child: the alternate screen again, for a child that left it (a
// pager does). 1047, unlike 1049, neither clears it nor moves the saved
// cursor when the child stayed on it.
const char kAlternateAgain[] = "\x1b[?1047h";
const char kGiveModes[] = "\x1b[r\x1b[?25h\x1b[0m\x1b[?2004l\x1b[<u\x1b[>4;0m\x1b[?1049l";

const int kEscWaitMs = 40;      // a lone ESC is told from a sequence by this wait
const int kReportWaitMs = 300;  // how long a terminal may take to answer a query
const int kIdleWaitMs = 20;     // a poll with no key naps this long, so waiting loops sleep

struct termios gSaved;
volatile sig_atomic_t gOpen = 0;   // raw mode and screen taken
volatile sig_atomic_t gResized = 0;
bool gLost = false;  // hung up, read error or end of input: no key will come
bool gHooksInstalled = false;
KeyDecoder gDecoder;
TerminalResizeHandler gResizeHandler = nullptr;

// After a child the cursor is where the child left it. The next full
// redraw places it anyway, so the terminal is asked only when the browser
// goes idle (the key poll) with no placement since the child: then the
// terminal is raw, so the answer is never echoed into a child's screen.
// Nothing waits for it; it is used when it comes before any further
// output and dropped after; a terminal that lets one query go unanswered
// is not asked again in this run.
struct CursorQuery {
  bool stale;                       // a child ran; not asked yet
  unsigned long placementsAtChild;  // the filter's placement count then
  bool pending;                     // asked; no answer yet
  long sentMs;
  unsigned long writesAtQuery;  // the filter's write count when asked
};
CursorQuery gQuery = {};
bool gReportsGone = false;

// hostWrite is a bare write loop, so this is safe in a signal handler.
void writeRaw(const char* bytes) { hostWrite(1, bytes, strlen(bytes)); }

void flushStreams() {
  textFlush(textStdout());
  textFlush(textStderr());
}

void setRawMode() {
  struct termios raw = gSaved;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT);  // a break is no signal
  raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR);  // RETURN arrives as CR, as typed
  raw.c_iflag &= ~tcflag_t(IXON | IXOFF);  // CTRL+S and CTRL+Q are keys
  raw.c_iflag &= ~tcflag_t(ISTRIP | PARMRK | INPCK);  // all eight bits: Shift_JIS, UTF-8
  raw.c_oflag &= ~tcflag_t(OPOST);  // the filter sends CR LF itself
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL);  // the editor draws what is typed
  raw.c_lflag &= ~tcflag_t(ICANON);  // every key at once, no line buffering
  raw.c_lflag &= ~tcflag_t(ISIG);  // CTRL+C, CTRL+Z, CTRL+\ are keys
  raw.c_lflag &= ~tcflag_t(IEXTEN);  // CTRL+V and CTRL+O are keys
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;   // reads never wait: the keyboard is polled
  raw.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &raw);
}

// Async-signal-safe: only write and tcsetattr.
void giveBack() {
  if (!gOpen) return;
  gOpen = 0;
  writeRaw(kGiveModes);
  tcsetattr(0, TCSANOW, &gSaved);
}

// A hang-up still lets the bytes already sent be read; the loss is taken
// when nothing is left (read gives 0 or EIO).
bool readWaiting(int waitMs) {
  if (gLost) return false;
  struct pollfd p = {0, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0) return false;
  if (!(p.revents & POLLIN)) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) gLost = true;
    return false;
  }
  uint8_t bytes[256];
  ssize_t n = read(0, bytes, sizeof bytes);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) gLost = true;
  if (n <= 0) return false;
  keyDecoderFeed(&gDecoder, bytes, size_t(n));
  return true;
}

long nowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits for a cursor report; the keys that arrive meanwhile stay queued.
// Only the start-up measure waits: it cannot draw without the answer.
bool awaitCursorReport(int* column, int* row) {
  for (int waited = 0; waited < kReportWaitMs; waited += 10) {
    if (keyDecoderCursorReport(&gDecoder, column, row)) return true;
    readWaiting(10);
  }
  if (keyDecoderCursorReport(&gDecoder, column, row)) return true;
  gReportsGone = true;
  return false;
}

// The question itself, when a child ran and nothing has placed the
// cursor since; one at a time.
void askCursorIfStale() {
  ConsoleFilter* f = hostConsoleFilter();
  if (!gQuery.stale || gQuery.pending || gReportsGone || !f) return;
  flushStreams();
  gQuery.stale = false;
  if (f->placements != gQuery.placementsAtChild) return;  // the model is right again
  keyDecoderExpectCursorReport(&gDecoder);
  writeRaw("\x1b[6n");
  gQuery.pending = true;
  gQuery.sentMs = nowMs();
  gQuery.writesAtQuery = f->writes;
}

// Takes the answer to the query after a child if it has come: into the
// filter when nothing was written since the question, else dropped. A
// query older than the wait without an answer ends the asking.
void takeCursorAnswer() {
  int column = 0, row = 0;
  if (keyDecoderCursorReport(&gDecoder, &column, &row)) {
    ConsoleFilter* f = hostConsoleFilter();
    if (gQuery.pending && f && f->writes == gQuery.writesAtQuery) filterSetCursor(f, column, row);
    gQuery.pending = false;
    return;
  }
  if (gQuery.pending && nowMs() - gQuery.sentMs >= kReportWaitMs) {
    gQuery.pending = false;
    gReportsGone = true;
  }
}

// How the terminal draws an ambiguous-width character: one box line at
// column 0, then where the cursor stands.
void measureAmbiguousWidth(ConsoleFilter* f) {
  const char* forced = getenv("TABIRO_AMBIGUOUS_WIDTH");
  if (forced && (strcmp(forced, "1") == 0 || strcmp(forced, "2") == 0)) {
    filterSetAmbiguousWidth(f, forced[0] - '0');
    return;
  }
  if (f->terminal != TerminalCode::kUtf8) return;
  keyDecoderExpectCursorReport(&gDecoder);
  writeRaw("\r─\x1b[6n");  // the box line in UTF-8
  int column = 0, row = 0;
  if (awaitCursorReport(&column, &row)) filterSetAmbiguousWidth(f, column == 2 ? 2 : 1);
  writeRaw("\r\x1b[2K");
  setenv("TABIRO_AMBIGUOUS_WIDTH", f->ambiguousWidth == 2 ? "2" : "1", 1);  // for children
}

void onResize(int) { gResized = 1; }

void readSize(int* columns, int* rows) {
  struct winsize ws = {};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
    *rows = ws.ws_row;
    *columns = ws.ws_col;
  } else {
    *rows = kScreenRowsDefault;
    *columns = kScreenColumns;
  }
}

void takeResize() {
  if (!gResized) return;
  gResized = 0;
  int columns, rows;
  readSize(&columns, &rows);
  flushStreams();
  if (ConsoleFilter* f = hostConsoleFilter()) filterResize(f, rows, columns);
  if (gResizeHandler) gResizeHandler(columns, rows);
}

// Around a child: the terminal in its normal mode (on the same screen, so a
// page load does not flicker), then raw again and the cursor asked for.
void beforeChild() {
  if (!gOpen) return;
  // An answer already waiting is read now, while the terminal is raw.
  if (gQuery.pending && readWaiting(0)) takeCursorAnswer();
  flushStreams();
  if (ConsoleFilter* f = hostConsoleFilter()) filterReset(f);
  writeRaw(kKeyModesOff);
  tcsetattr(0, TCSANOW, &gSaved);
}

void afterChild() {
  if (!gOpen) return;
  setRawMode();
  writeRaw(kAlternateAgain);
  writeRaw(kKeyModesOn);
  terminalSyncCursor();
}

void installHooks() {
  if (gHooksInstalled) return;
  gHooksInstalled = true;
  addExitCleanup(giveBack);
  setChildTerminalHooks(beforeChild, afterChild);
  struct sigaction sa = {};
  sa.sa_handler = onResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
}

}  // namespace

bool terminalHasKeyboard() { return isatty(0) == 1; }
bool terminalHasScreen() { return isatty(1) == 1; }

int terminalOpen() {
  if (gOpen) return 0;
  if (!terminalHasKeyboard() || tcgetattr(0, &gSaved) != 0) return -1;
  installConsoleFilter();
  ConsoleFilter* f = hostConsoleFilter();
  keyDecoderInit(&gDecoder, f ? f->terminal : terminalCodeFor(hostLocaleCode()));
  installHooks();
  flushStreams();
  setRawMode();
  gOpen = 1;
  gLost = false;
  writeRaw(kTakeModes);
  if (f) measureAmbiguousWidth(f);
  writeRaw("\x1b[2J\x1b[H");
  if (f) {
    int columns, rows;
    readSize(&columns, &rows);
    filterResize(f, rows, columns);
    filterSetCursor(f, 0, 0);
  }
  return 0;
}

void terminalClose() {
  if (!gOpen) return;
  flushStreams();
  if (ConsoleFilter* f = hostConsoleFilter()) {
    filterReset(f);
    f->functionKeyLine = false;
  }
  giveBack();
}

void terminalSuspend() {
  if (!gOpen) return;
  terminalClose();
  kill(0, SIGTSTP);
  terminalOpen();
}

bool terminalPollKey(HostKey* key) {
  if (!gOpen && terminalOpen() != 0) {
    gLost = true;  // asking again would only spin
    return false;
  }
  takeResize();
  askCursorIfStale();
  if (keyDecoderNext(&gDecoder, key)) return true;
  // Reads stop while the queue is half full; the rest waits in the terminal.
  while (gDecoder.count < kDecoderQueue / 2 && readWaiting(0)) {
  }
  if (keyDecoderHolding(&gDecoder) && !readWaiting(kEscWaitMs)) keyDecoderTimeout(&gDecoder);
  takeCursorAnswer();
  if (keyDecoderNext(&gDecoder, key)) return true;
  readWaiting(kIdleWaitMs);
  takeCursorAnswer();
  return keyDecoderNext(&gDecoder, key);
}

bool terminalLost() { return gLost; }

void terminalDropTypedKeys() {
  if (gOpen) tcflush(0, TCIFLUSH);
}

void terminalSyncCursor() {
  ConsoleFilter* f = hostConsoleFilter();
  if (!gOpen || !f || gReportsGone) return;
  gQuery.stale = true;
  gQuery.placementsAtChild = f->placements;
}

void setTerminalResizeHandler(TerminalResizeHandler handler) { gResizeHandler = handler; }
