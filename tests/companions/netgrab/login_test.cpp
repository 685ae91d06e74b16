// The credentials line from a pipe and the same-host rule that keeps the
// login and the trusted key from reaching another server.
#include "companions/netgrab/login.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// The whole input is written before anything reads, so it must fit in the pipe's buffer. Closing
// the write end then lets "u:p" finish at end of input without a newline.
TEST(ReadCredentials, OneLineFromThePipeAndNotAByteMore) {
  struct Case {
    std::string input;
    int result;
    const char* user;
    const char* password;
    std::string left;  // what stays in the pipe
  };
  // The first colon splits the line, so "user:pa:ss word" gives the password "pa:ss word". The CR
  // LF is dropped and "NEXT" stays in the pipe for a later reader. A refused line must leave both
  // strings empty.
  const Case cases[] = {
      {"u:p\n", 0, "u", "p", ""},
      {"user:pa:ss word\r\nNEXT", 0, "user", "pa:ss word", "NEXT"},
      {":\n", 0, "", "", ""},
      {"u:p", 0, "u", "p", ""},
      {"no colon\n", -1, "", "", ""},
      {"\nu:p\n", -1, "", "", "u:p\n"},
      {"", -1, "", "", ""},
      {"u:" + std::string(kCredentialsSize, 'p') + "\n", -1, "", "", ""},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.input.data(), c.input.size()), ssize_t(c.input.size()));
    close(fds[1]);
    Credentials got;
    EXPECT_EQ(readCredentials(fds[0], &got), c.result) << c.input;
    EXPECT_STREQ(got.user, c.user) << c.input;
    EXPECT_STREQ(got.password, c.password) << c.input;
    char rest[64] = "";
    ssize_t n = read(fds[0], rest, sizeof rest - 1);
    // After other refusals the remainder is not compared. An empty first line is: only its newline
    // may be consumed.
    if (c.result == 0 || c.input[0] == '\n') {
      EXPECT_EQ(std::string(rest, size_t(n > 0 ? n : 0)), c.left) << c.input;
    }
    close(fds[0]);
  }
}

TEST(SameOrigin, SchemeHostAndPortMustAllMatch) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // A missing port counts as the scheme's default, 80 or 443, and host case is ignored. Text that
  // does not parse matches nothing.
  const Case cases[] = {
      {"http://h/a", "http://H:80/b?c", true},
      {"https://h/", "https://h:443/x", true},
      {"http://h/", "https://h/", false},
      {"http://h:8080/", "http://h:8081/", false},
      {"http://h/", "http://h.example/", false},
      {"http://h/", "not a url", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameOrigin(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
