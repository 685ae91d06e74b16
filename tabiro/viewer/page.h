// A page as the core hands it to a view: finished. The core has run the
// link extractor and the converter (again after a resize), turned a text
// in another set into Shift_JIS and chosen what a failed preparation says;
// a view only reads what is named here. The strings are the core's and
// stay valid as long as the view.
#pragma once
#include <cstdint>

struct MediaType;

enum PageKind : int16_t {
  kHtmlPage = 1,     // a rendering with its link list
  kTextPage = 2,     // a text, wrapped at the row's end
  kMessagePage = 3,  // a text of the browser's own
  kOtherPage = 8,    // data: the menu saves it or hands it to a viewer
};

struct Page {
  int16_t kind;
  const char* url;               // the menu's first row; the referrer of a followed link
  const MediaType* mediaType;    // the menu's viewers; null for none
  // HTML and TEXT: the file shown; HTML: the link list ("LINK URL" lines)
  // and each link's fragment, a line per link. "" for a file not kept.
  const char* textPath;
  const char* linkListPath;
  const char* fragmentListPath;
  const char* message;       // MESSAGE: the text shown
  const char* contentPath;   // %F of a viewer command: the body; null for a message
  const char* textFormPath;  // %T: the rendering of an HTML page, else the body
  // The type the system's viewers (mailcap) are looked up by: the
  // received Content-Type, else the one mime.types gives the file's
  // extension, else the entry's name; null for none.
  const char* typeName;
  const char* workPrefix;  // the work directory and its separator: where a viewer's output goes
  // HTML: how the text shows, the converter's runs by row and column
  // (protocol/moji_side_files.h); "" or null for none.
  const char* attributesPath;
};
