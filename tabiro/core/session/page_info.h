// The page information page (command PageInfo): where the page came from,
// what it is and which screen shows it. Any key returns to the page.
#pragma once
#include <cstddef>

struct Document;
struct Screen;

// What the page shows; a null text is shown as unknown.
struct PageFacts {
  const char* url;      // as asked for
  const char* realUrl;  // where the server sent it, null when the same
  const char* title;
  const char* type;     // the media type, as received when it was
  const char* charset;
  long long size;       // of the content, -1 when unknown
  int screen, screens;  // the screen's place among the open ones, from 1
};

// The page's text, lines ended by CR LF; out (size bytes) always ends.
void pageInfoText(const PageFacts& f, char* out, size_t size);

// The page's character set: the Content-Type's, else the one the converter
// read the page in; null when neither is known. out holds the first.
const char* pageCharsetOf(const Document* doc, char* out, size_t size);

// The screen's place among the open screens in slot order (*k from 1) and
// their count; 0, or -1 when the screen is not open.
int screenNumber(const Screen* screen, int* k, int* n);

void showPageInfo(Screen* screen);
