// The plain-text mode: the set chosen on the first megabyte, then the
// text converted in pieces of a megabyte, written under a temporary name
// and renamed when whole.
#include "companions/moji/plain_text.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "companions/moji/recode.h"
#include "companions/moji/textcode.h"
#include "platform/utf8.h"
#include "platform/work_names.h"
#include "protocol/moji_options.h"

namespace {

constexpr size_t kPiece = 1 << 20;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

iconv_t asIconv(void* cd) { return static_cast<iconv_t>(cd); }
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// Bytes of the UTF-8 sequence a lead byte starts (1 for a stray byte).
size_t sequenceLength(unsigned char b) {
  return b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
}

// The start of a sequence cut off at the end of the bytes, or len.
size_t cutTail(const char* data, size_t len) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  for (size_t back = 1; back <= 3 && back <= len; ++back) {
    unsigned char b = s[len - back];
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return b >= 0xC0 && sequenceLength(b) > back ? len - back : len;
  }
  return len;
}

void appendCharacter(uint32_t cp, bool utf8, std::string* out) {
  // C1 controls must not reach the console as one.
  bool c1 = cp >= 0x80 && cp < 0xA0;
  if (utf8) {
    char b[4];
    return void(out->append(b, size_t(utf8Encode(c1 ? kUtf8Replacement : cp, b))));
  }
  if (c1) return void(out->append(kGeta, 2));
  appendCp932(out, cp);
}

}  // namespace

bool TextConverter::open(const CharsetChoice& cs, OutputCode output) {
  skip_ = cs.bomLength;
  utf8Out_ = output == OutputCode::Utf8;
  if (cs.kind == Charset::Utf8) return true;
  iconv_t cd = iconv_open("UTF-8", cs.name.c_str());
  if (cd == kNoIconv && cs.name == "ISO-2022-JP-3") cd = iconv_open("UTF-8", "ISO-2022-JP-2");
  if (cd == kNoIconv) return false;
  cd_ = cd;
  return true;
}

TextConverter::~TextConverter() {
  if (cd_) iconv_close(asIconv(cd_));
}

void TextConverter::fromUtf8(const char* data, size_t len, bool last, std::string* out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  size_t end = last ? len : cutTail(data, len);
  for (size_t i = 0; i < end;) {
    size_t run = i;
    while (run < end && s[run] < 0x80) ++run;  // ASCII and C0 pass as they are
    out->append(data + i, run - i);
    i = run;
    if (i == end) break;
    uint32_t cp;
    size_t taken = readUtf8(data + i, end - i, &cp);
    // A bad sequence is one mark, its continuation bytes with it.
    if (taken == 1 && cp == 0xFFFD)
      for (size_t more = sequenceLength(s[i]) - 1; more > 0 && i + taken < end && (s[i + taken] & 0xC0) == 0x80; --more)
        ++taken;
    i += taken;
    appendCharacter(cp, utf8Out_, out);
  }
  carry_.assign(data + end, len - end);
}

void TextConverter::convert(const char* data, size_t len, bool last, std::string* out) {
  size_t skip = skip_ < len ? skip_ : len;
  skip_ -= skip;
  std::string joined = carry_;
  joined.append(data + skip, len - skip);
  carry_.clear();
  if (!cd_) return fromUtf8(joined.data(), joined.size(), last, out);
  utf8_.clear();
  Recoding how{kReplacement};
  how.keepCut = !last;  // a character the next piece finishes
  how.closeState = last;
  size_t left = recode(asIconv(cd_), joined.data(), joined.size(), how, &utf8_);
  fromUtf8(utf8_.data(), utf8_.size(), true, out);
  carry_ = joined.substr(joined.size() - left);
}

namespace {

int fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "moji: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

// Reads up to len bytes; the count, or -1 on an error.
long readSome(int fd, char* to, size_t len) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = read(fd, to + got, len - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

bool writeAll(int fd, const std::string& s) {
  for (size_t done = 0; done < s.size();) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The whole text from fd through the converter into out, the first piece
// already read.
int convertFile(int fd, std::string& piece, TextConverter& converter, int out, const std::string& name) {
  std::string text;
  for (;;) {
    piece.resize(kPiece);
    long n = readSome(fd, piece.data(), piece.size());
    if (n < 0) return fail(name, std::strerror(errno));
    piece.resize(size_t(n));
    bool last = n == 0;
    text.clear();
    converter.convert(piece.data(), piece.size(), last, &text);
    if (!writeAll(out, text)) return fail(name, std::strerror(errno ? errno : EIO));
    if (last) return 0;
  }
}

int convertTo(int fd, const std::string& first, const CharsetChoice& cs, OutputCode output,
              const std::string& target) {
  TextConverter converter;
  if (!converter.open(cs, output)) return fail(target, "no converter for " + cs.name);
  std::string tmp = target + ".XXXXXX";
  int out = mkstemp(tmp.data());
  if (out < 0) return fail(target, std::strerror(errno));
  mode_t mask = umask(0);
  umask(mask);
  fchmod(out, 0644 & ~mask);
  std::string text;
  converter.convert(first.data(), first.size(), false, &text);
  std::string piece;
  int rc = writeAll(out, text) ? convertFile(fd, piece, converter, out, target) : fail(target, std::strerror(errno));
  if (close(out) != 0 && rc == 0) rc = fail(target, std::strerror(errno));
  if (rc == 0 && rename(tmp.c_str(), target.c_str()) != 0) rc = fail(target, std::strerror(errno));
  if (rc != 0) unlink(tmp.c_str());
  return rc;
}

}  // namespace

int runPlainText(const MojiOptions& o) {
  std::string target = directoryOf(o.input) + kTextRenderingName;
  unlink(target.c_str());  // a file left from an earlier text must not pass for this one's
  int fd = open(o.input.c_str(), O_RDONLY);
  if (fd < 0) return fail(o.input, std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(o.input, "not a regular file");
  }
  std::string first(kTextChoiceBytes, '\0');
  long n = readSome(fd, first.data(), first.size());
  if (n < 0) {
    int err = errno;
    close(fd);
    return fail(o.input, std::strerror(err));
  }
  first.resize(size_t(n));
  CharsetChoice cs = chooseTextCharset(first.data(), first.size(), o.declared);
  if (!o.quiet) std::fprintf(stderr, "moji: %s: %s (%s)\n", o.input.c_str(), cs.name.c_str(), cs.source);
  // EUC-JP out is the Shift_JIS text the browser converts at its console.
  bool utf8 = o.output == OutputCode::Utf8;
  bool asItIs = utf8 ? cs.kind == Charset::Utf8 : cs.kind == Charset::Cp932;
  int rc = asItIs ? kTextInOutputCode : convertTo(fd, first, cs, o.output, target);
  close(fd);
  return rc;
}
