// The Response-Header file from the raw header lines a transfer delivers.
#include "companions/netgrab/response_head.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/netgrab/mini_http.h"

namespace {

// Each string in raw is handed over in a call of its own, line end included, and the blank line
// that closes a head is an entry too.
struct Case {
  const char* name;
  std::vector<std::string> raw;  // as the transfer hands them over
  const char* file;              // the file, byte for byte
};

// Content-Length is dropped only together with a Content-Encoding: the plain case keeps its 5.
// Only the first Content-Type moves to the front, and a folded line travels with the header above
// it. The blank line that ends a head is not written. In the controls case the length 14 carries
// the string past its embedded NUL, and the split literal keeps the "b" from being read as another
// hex digit.
const Case kCases[] = {
    {"plain",
     {"HTTP/1.1 200 OK\r\n", "Content-Type: text/html\r\n", "Content-Length: 5\r\n", "\r\n"},
     "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/final\r\nContent-Type: text/html\r\n"
     "Content-Length: 5\r\n"},
    {"interim answer and redirect replaced by the last response",
     {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /x\r\n",
      "\r\n", "HTTP/2 200\r\n", "server: t\r\n", "\r\n"},
     "HTTP/2 200\r\nX-Real-URI: http://h/final\r\nserver: t\r\n"},
    {"decoded body: encoding and length go, with their folded lines",
     {"HTTP/1.1 200 OK\r\n", "Content-Length: 44\r\n", "Content-Encoding: gzip,\r\n",
      " identity\r\n", "Content-Type: text/plain\r\n", "\r\n"},
     "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/final\r\nContent-Type: text/plain\r\n"},
    {"chunking and a server's X-Real-URI never pass",
     {"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n",
      "x-real-uri: http://evil/\r\n", "X-Kept: a\r\n", "\tb\r\n", "\r\n"},
     "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/final\r\nX-Kept: a\r\n\tb\r\n"},
    {"controls become blanks",
     {"HTTP/1.0 200 OK\r\n", std::string("X-Odd: a\x1a" "b\x00" "c\r\n", 14), "\r\n"},
     "HTTP/1.0 200 OK\r\nX-Real-URI: http://h/final\r\nX-Odd: a b c\r\n"},
    {"type first, then the rest in their order, cookies last",
     {"HTTP/1.1 200 OK\r\n", "Set-Cookie: a=1\r\n", "Server: s\r\n", "set-cookie: b=2\r\n",
      " folded\r\n", "Content-Type: text/html;\r\n", " charset=x\r\n", "Date: d\r\n",
      "Content-Type: text/plain\r\n", "\r\n"},
     "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/final\r\nContent-Type: text/html;\r\n"
     " charset=x\r\nServer: s\r\nDate: d\r\nContent-Type: text/plain\r\n"
     "Set-Cookie: a=1\r\nset-cookie: b=2\r\n folded\r\n"},
    {"no status line at all",
     {},
     "HTTP/1.0 200\r\nX-Real-URI: http://h/final\r\n"},
};

TEST(WriteResponseHeader, KeepsTheLastResponsesHeadInTextMode) {
  TempDir dir;
  for (const Case& c : kCases) {
    ResponseHead head;
    // The size is passed along, so a NUL inside a line does not cut it short.
    for (const std::string& line : c.raw) headAddLine(&head, line.data(), line.size());
    std::string path = dir.path("__RES___");
    // The null method leaves out X-Real-Method. The last argument is the status line to write when
    // the transfer delivered none, as in the case with no raw lines.
    ASSERT_EQ(writeResponseHeader(path.c_str(), &head, "http://h/final", nullptr, "HTTP/1.0 200"), 0)
        << c.name;
    EXPECT_EQ(readBytes(path), c.file) << c.name;
    headFree(&head);
  }
}

// The browser reads the file into a list of 32 fields: the type must be
// one of them however many headers the server sends before it.
TEST(WriteResponseHeader, TypeSurvivesFortyHeadersInFrontOfIt) {
  ResponseHead head;
  headAddLine(&head, "HTTP/1.1 200 OK\r\n", 17);
  // In order of arrival the type would be the 41st header, well beyond a list of 32. The file must
  // therefore have it ahead of X-Filler-0.
  for (int i = 0; i < 40; ++i) {
    std::string line = "X-Filler-" + std::to_string(i) + ": v\r\n";
    headAddLine(&head, line.data(), line.size());
  }
  headAddLine(&head, "Content-Type: text/html\r\n", 25);
  TempDir dir;
  std::string path = dir.path("__RES___");
  ASSERT_EQ(writeResponseHeader(path.c_str(), &head, "u", nullptr, "HTTP/1.0 200"), 0);
  std::string file = readBytes(path);
  // Position 0 makes this a check of how the file begins; the fillers after the first are not
  // compared.
  EXPECT_EQ(file.find("HTTP/1.1 200 OK\r\nX-Real-URI: u\r\nContent-Type: text/html\r\n"
                      "X-Filler-0: v\r\n"),
            0u)
      << file;
  headFree(&head);
}

// A POST order's answer names the method it came to, right after the URL;
// a server's own line of that name never reaches the browser.
TEST(WriteResponseHeader, NamesTheMethodOfAPostsAnswer) {
  const struct {
    const char* method;
    const char* file;
  } cases[] = {
      {"GET", "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/account\r\nX-Real-Method: GET\r\n"
              "Content-Type: text/html\r\n"},
      {"POST", "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/account\r\nX-Real-Method: POST\r\n"
               "Content-Type: text/html\r\n"},
      {nullptr, "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/account\r\nContent-Type: text/html\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    ResponseHead head;
    // The server's own x-real-method line is in all three cases. The GET case shows that its POST
    // does not win over the method passed in, and the null case that it is dropped even when
    // nothing replaces it.
    for (const char* line : {"HTTP/1.1 200 OK\r\n", "x-real-method: POST\r\n",
                             "Content-Type: text/html\r\n"})
      headAddLine(&head, line, strlen(line));
    std::string path = dir.path("__RES___");
    ASSERT_EQ(writeResponseHeader(path.c_str(), &head, "http://h/account", c.method, "HTTP/1.0 200"), 0);
    EXPECT_EQ(readBytes(path), c.file) << (c.method ? c.method : "(none)");
    headFree(&head);
  }
}

TEST(WriteResponseHeader, LongHeaderLinesStayWhole) {
  // The whole line is 12 + 20000 + 2 = 20014 bytes, so a smaller fixed line buffer anywhere on the
  // way would show up as a cut or split cookie.
  std::string cookie = "Set-Cookie: " + std::string(20000, 'c') + "\r\n";
  ResponseHead head;
  headAddLine(&head, "HTTP/1.1 200 OK\r\n", 17);
  headAddLine(&head, cookie.data(), cookie.size());
  TempDir dir;
  std::string path = dir.path("__RES___");
  ASSERT_EQ(writeResponseHeader(path.c_str(), &head, "u", nullptr, "HTTP/1.0 200"), 0);
  EXPECT_EQ(readBytes(path), "HTTP/1.1 200 OK\r\nX-Real-URI: u\r\n" + cookie);
  headFree(&head);
}

TEST(WriteResponseHeader, UnwritablePathFails) {
  ResponseHead head;
  TempDir dir;
  // The directories no/dir were never made, so the file cannot be created and the call must return
  // -1. The head stays empty because only the result matters here.
  EXPECT_EQ(writeResponseHeader(dir.path("no/dir/__RES___").c_str(), &head, "u", nullptr, "HTTP/1.0 200"),
            -1);
}

TEST(HeadFind, FindsTheFirstValueInAnyCase) {
  ResponseHead head;
  for (const char* line : {"HTTP/1.1 200 OK\r\n", "Content-Type:  text/html; charset=x\r\n",
                           "content-type: text/plain\r\n"})
    headAddLine(&head, line, strlen(line));
  char value[64];
  // The name matches whatever its case, the first of the two lines wins, and both blanks after the
  // colon are skipped.
  ASSERT_TRUE(headFind(&head, "CONTENT-TYPE", value, sizeof value));
  EXPECT_STREQ(value, "text/html; charset=x");
  // A name has to match in full: "content" is only the beginning of a stored one.
  EXPECT_FALSE(headFind(&head, "content", value, sizeof value));
  headFree(&head);
}

}  // namespace
