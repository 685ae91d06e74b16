// moji /Z: the gzip stream of a ".gz" document unpacked, whole or the part
// that came, and its bound; then the program as the browser runs it.
#include "companions/moji/unpack.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "companions/moji/moji_check_helper.h"
#include "protocol/moji_options.h"
#include "support/scratch_dir.h"

namespace {

// One gzip member of text, as gzip writes it.
std::string gzipOf(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Got {
  Unpacked result;
  std::string text;
};

Got unpack(const std::string& data, size_t limit = 1 << 30) {
  Got g{Unpacked::Whole, ""};
  g.result = unpackGzip(data.data(), data.size(), limit, [&g](const char* s, size_t n) {
    g.text.append(s, n);
    return 0;
  });
  return g;
}

// A text that compresses well and is longer than one piece of output.
std::string changelog() {
  std::string s;
  for (int i = 0; i < 4000; ++i) s += "tabiro (1." + std::to_string(i) + ") unstable; urgency=low\n\n  * A line.\n\n";
  return s;
}

// True when got is text or, for a part, a start of it; says where not
// (the texts are long).
::testing::AssertionResult startOf(const std::string& got, const std::string& text, bool whole) {
  if (whole ? got == text : got.size() <= text.size() && text.compare(0, got.size(), got) == 0)
    return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < text.size() && got[at] == text[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes of " << text.size() << ", apart at " << at;
}

TEST(Unpack, MembersWholeCutOrDamaged) {
  const std::string text = changelog(), one = gzipOf(text), two = gzipOf("second\n");
  std::string badSum = one;
  badSum[badSum.size() - 6] ^= 0x55;  // the trailer's check of the text
  struct Case {
    const char* name;
    std::string data;
    Unpacked result;
    std::string text;  // what comes out; of a part, what it is a start of
  } cases[] = {
      {"one member", one, Unpacked::Whole, text},
      {"two members, as gzip appends them", one + two, Unpacked::Whole, text + "second\n"},
      {"bytes after the last member are left", two + "trailing junk", Unpacked::Whole, "second\n"},
      {"an empty text", gzipOf(""), Unpacked::Whole, ""},
      {"cut short, as a fetch limit cuts a body", one.substr(0, one.size() / 2), Unpacked::InPart, text},
      {"a check that fails", badSum, Unpacked::InPart, text},
      {"not gzip", text, Unpacked::NotGzip, ""},
      {"the magic and nothing more", "\x1f\x8b", Unpacked::NotGzip, ""},
      {"a header broken before any output", "\x1f\x8b\x09\x00garbage", Unpacked::NotGzip, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Got g = unpack(c.data);
    EXPECT_EQ(g.result, c.result);
    EXPECT_TRUE(startOf(g.text, c.text, c.result != Unpacked::InPart));
    if (c.result == Unpacked::InPart) {
      EXPECT_GT(g.text.size(), 1000u);
    }
  }
}

// A small stream that unpacks to more than the bound gives the bound's
// bytes and says it is a part; a refused piece stops the unpacking.
TEST(Unpack, BoundAndRefusedPieces) {
  std::string zeros = gzipOf(std::string(1 << 20, '0'));
  Got g = unpack(zeros, 100000);
  EXPECT_EQ(g.result, Unpacked::InPart);
  EXPECT_EQ(g.text, std::string(100000, '0'));
  EXPECT_EQ(unpack(zeros, 1 << 20).result, Unpacked::Whole);
  int pieces = 0;
  Unpacked r = unpackGzip(zeros.data(), zeros.size(), 1 << 30, [&pieces](const char*, size_t) {
    return ++pieces == 2 ? -1 : 0;
  });
  EXPECT_EQ(r, Unpacked::SinkFailed);
  EXPECT_EQ(pieces, 2);
}

class UnpackProgram : public ::testing::Test {
 protected:
  ScratchDir scratch_{"moji_unpack_test"};
  std::string dir;
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir = scratch_.path;
  }
  void write(const std::string& name, const std::string& data) {
    std::ofstream(dir + "/" + name, std::ios::binary) << data;
  }
  int run(const std::string& args) {
    std::string cmd = std::string(TABIRO_BIN_DIR) + "/moji " + args + " 2>/dev/null >/dev/null";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  bool exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
};

// The browser's run: "/ZFILE" as one argument, a blank in the path kept;
// the status says whole (0), a part (4) or nothing (1, no file left, not
// even an earlier page's); nothing else is written beside the page.
TEST_F(UnpackProgram, WritesTheUnpackedFileAndTellsHowMuch) {
  const std::string text = changelog(), packed = gzipOf(text);
  struct Case {
    const char* name;
    std::string page;
    int status;
  } cases[] = {
      {"whole", packed, 0},
      {"cut", packed.substr(0, packed.size() / 3), kUnpackedInPart},
      {"not gzip", "<p>plain", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("body", c.page);
    write("un packed", "an earlier page's");
    EXPECT_EQ(run("'/Z" + dir + "/un packed' " + dir + "/body"), c.status);
    std::string got = readFile(dir + "/un packed");
    if (c.status != 1) {
      EXPECT_TRUE(startOf(got, text, c.status == 0));
    }
    if (c.status == kUnpackedInPart) {
      EXPECT_GT(got.size(), 0u);
    }
    if (c.status == 1) {
      EXPECT_FALSE(exists("un packed"));
    }
    EXPECT_FALSE(exists("__HTML__.TXT"));
    EXPECT_FALSE(exists("__TEXT__.TXT"));
  }
  EXPECT_EQ(run("/Z" + dir + "/out " + dir + "/missing"), 1);
  EXPECT_EQ(run("/Z" + dir + "/no/such/dir/out " + dir + "/body"), 1);
}

}  // namespace
