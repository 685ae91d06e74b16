// The limits the browser, the link extractor and the companion programs
// share, each defined once with the reason for its value. A limit only one
// unit knows stays in that unit, beside its reason.
//
// The first group are the host's path limits, lifted from the old
// machine's; what is derived from them follows (the cache directory bound
// of tbcache, the link extractor's prefix, the page URL fields). The others
// are fixed by the console or by the tables of the browser and stay.
#pragma once

// --- Host paths ---

// A host path may be as long as the host allows: PATH_MAX on Linux and the
// BSDs, NUL included. The old machine's 80-byte DOS path field (MAXPATH)
// was its own limit; on the host it stopped the browser installed under a
// long prefix or given a long work directory.
inline constexpr int kHostPathField = 4096;

// Lifted from the DOS 80 to the host's paths: the program directory and
// the files beside it, every work path, a document's files, a local file
// name, the cache program's answers and the save name are held in fields
// of this size.
inline constexpr int kPathField = kHostPathField;
inline constexpr int kPathMax = kPathField - 1;

// Lifted from the DOS drive and directory (67 characters) to a host path
// less room for a work-file name of 12 characters (work_names.h checks
// that the two still make a path). The link extractor measures the prefix
// it is given against its own path fields, not against this.
inline constexpr int kWorkPrefixMax = kPathMax - 12;

// The start URL had the DOS command line's 127 characters. The host's
// command line holds far more, so the start URL is kept at its own length.

// One name in a host directory (NAME_MAX on Linux and the BSDs): the
// longest save name the browser offers.
inline constexpr int kHostNameMax = 255;

// The URL line: the URL prompt holds kUrlLineSize - 2 bytes of URL and a
// line of the link list kUrlLineSize - 1, as the old prompt did in its
// 1024. That size was the old machine's: real URLs (tracking, search,
// data) run past 1 KB, and 8 KB is what web servers take in a request
// line, so a longer URL would not be answered anyway.
inline constexpr int kUrlLineSize = 8192;

// The longest argument a child program can be given, its NUL included:
// Linux passes no single argument longer than 32 pages (MAX_ARG_STRLEN),
// and exec fails whole. A longer value (a GET form's URL) goes in a file.
inline constexpr int kChildArgumentMax = 32 * 4096;

// A viewer command is expanded into a buffer that holds a URL line and
// two host paths, each a quoted word that may take four bytes for one:
// tbcmd gets its arguments directly, so the DOS command line's 127
// characters (and the 123 of its tail after "/c") no longer bound it.
inline constexpr int kViewerCommandField = 4 * (kUrlLineSize + 2 * kHostPathField);

// --- The console ---

// The console is 80 columns wide; the cursor operations number them 0 to 79.
inline constexpr int kScreenColumns = 80;
// A UTF-8 console is as wide as its terminal, up to this: the machine's
// work area keeps the cursor column in one byte.
inline constexpr int kScreenColumnsMax = 255;
// A terminal that does not tell its size is taken for the PC-98 console:
// 25 rows of kScreenColumns.
inline constexpr int kScreenRowsDefault = 25;

// A text shown on one row of the widest console, in any code: at most
// four bytes a column in UTF-8 (Shift_JIS takes one a column), and its
// terminator.
inline constexpr int kRowTextField = 4 * kScreenColumnsMax + 1;

// A row of text: writing the last column wraps the cursor (and scrolls on
// the last row), so text keeps to 79 columns and a row never uses the
// 80th. The HTML converter lays pages out to this width (to a narrower
// terminal's width less one, below).
inline constexpr int kTextColumns = kScreenColumns - 1;

// The widest line the HTML converter lays out, for a wide terminal: past
// 1024 columns no reader follows a line, and a table's grid of cells (a
// line of its rows at most this wide) stays a small fraction of a page's
// memory.
inline constexpr int kTextColumnsMax = 1024;

// A field that holds a number of columns of typed or page text takes up
// to four bytes a column: a one-column character past the BMP is four
// bytes in UTF-8, a curly quote three (Shift_JIS takes one a column).
// Such a field is sized for UTF-8, and the editor is given
// textFieldBytes(code, columns) of it, so a Shift_JIS field holds what
// it always held.
inline constexpr int kColumnBytesMax = 4;

// The search prompt keeps to the bottom row: "検索>" takes 5 columns, so
// the text may use the row's other columns less the last, 74 on the
// 80-column console (kTextColumns) and up to the widest console's.
inline constexpr int kSearchPromptColumns = 5;
inline constexpr int kSearchColumns = kTextColumns - kSearchPromptColumns;
inline constexpr int kSearchColumnsMax = kScreenColumnsMax - 1 - kSearchPromptColumns;
inline constexpr int kSearchField = kColumnBytesMax * kSearchColumnsMax + 1;

// A terminal narrower than 80 columns is used at its width, down to this:
// the HTML converter lays pages out no narrower than 20 text columns.
inline constexpr int kConsoleColumnsMin = 21;

// A page title is read from one line of a text rendering, its first
// kTextColumns columns.
inline constexpr int kTitleField = kColumnBytesMax * kTextColumns + 1;

// --- The browser's tables ---

// Screens open at once, as the old program had; the view table keeps one
// view per screen.
inline constexpr int kScreenSlots = 16;

// Pages kept prepared for Back and Forward, all screens together, least
// recently left going first: as many as one screen's history holds, and a
// byte bound on their work files so a few huge pages cannot fill the work
// directory's disk. Past either, a page is fetched again on Back.
inline constexpr int kBackCachePages = 16;
inline constexpr unsigned long long kBackCacheBytes = 64ull << 20;

// --- Link numbers ---

// The largest link number, the largest of kLinkNumberDigits digits. The
// user types link numbers up to it (the entry ends past it), and the HTML
// converter and the link list read a link extractor's mark ("#N>", "[N]")
// up to it. The extractor counts in 64 bits and writes whatever it
// reaches; no page the converter lays out (256 MB) holds a billion links,
// so every mark it can meet is in reach, and a longer number is page text.
inline constexpr int kLinkNumberDigits = 9;
inline constexpr int kLinkNumberMax = 999999999;
