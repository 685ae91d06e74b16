#include "companions/moji/moji.h"

#include <fcntl.h>
#include <gumbo.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "companions/moji/marks.h"
#include "companions/moji/nesting.h"
#include "companions/moji/render.h"

namespace {

// How much of the page the binary check looks at.
constexpr size_t kSniffBytes = 64 * 1024;

// Control bytes that no text page holds (ESC is ISO-2022-JP's, the form
// feed and the DOS end-of-file mark turn up in old pages).
bool looksBinary(const CharsetChoice& cs, const char* data, size_t len) {
  if (cs.kind == Charset::Utf16Le || cs.kind == Charset::Utf16Be) return false;
  size_t n = len < kSniffBytes ? len : kSniffBytes, controls = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    if (b == 0 && i < 1024) return true;
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B && b != 0x1A) ++controls;
  }
  return controls * 100 > n;
}

// The parse tree lives in an arena freed in one go: releasing its
// hundreds of thousands of nodes one by one costs more than a third of
// the parse. Memory given back by the parser is simply not reused.
struct Arena {
  static constexpr size_t kChunk = 1 << 20;
  static constexpr size_t kAlign = 16;
  std::vector<void*> chunks;
  char* next = nullptr;
  size_t left = 0;

  void* take(size_t n) {
    n = (n + kAlign - 1) & ~(kAlign - 1);
    if (n > kChunk / 4) return own(n);
    if (n > left) {
      next = static_cast<char*>(own(kChunk));
      if (!next) return nullptr;
      left = kChunk;
    }
    void* p = next;
    next += n;
    left -= n;
    return p;
  }
  void* own(size_t n) {
    void* p = std::malloc(n);
    if (p) chunks.push_back(p);
    return p;
  }
  ~Arena() {
    for (void* c : chunks) std::free(c);
  }
};

void* arenaTake(void* arena, size_t n) { return static_cast<Arena*>(arena)->take(n); }
void arenaGive(void*, void*) {}

int recode(OutputCode code, std::string* text) {
  if (code == OutputCode::ShiftJis) return 0;
  iconv_t cd = iconv_open(code == OutputCode::EucJp ? "EUC-JP-MS" : "UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  std::string out;
  out.reserve(text->size() + text->size() / 2);
  char* in = text->data();
  size_t left = text->size();
  char buf[16384];
  while (left > 0) {
    char* op = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &in, &left, &op, &room);
    out.append(buf, op - buf);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) ++in, --left, out.push_back('?');
  }
  iconv_close(cd);
  text->swap(out);
  return 0;
}

}  // namespace

int convertPage(const char* data, size_t len, const MojiOptions& options, std::string* text,
                std::string* error, CharsetChoice* charsetOut) {
  CharsetChoice cs = chooseCharset(data, len);
  if (charsetOut) *charsetOut = cs;
  if (looksBinary(cs, data, len)) return *error = "binary data, not an HTML page", -1;
  std::string utf8;
  if (decodeToUtf8(cs, data, len, &utf8) != 0) return *error = "no converter for " + cs.name, -1;
  clearPlaceholderCodes(&utf8);
  boundNesting(&utf8);
  std::string marked;
  RenderContext ctx;
  std::vector<MarkAt> marks;
  placeMarks(utf8, &marked, &marks);
  std::string().swap(utf8);
  GumboOptions go = kGumboDefaultOptions;
  go.max_errors = 0;  // the error list costs gigabytes on misnested pages
  Arena arena;
  go.allocator = arenaTake;
  go.deallocator = arenaGive;
  go.userdata = &arena;
  GumboOutput* out = gumbo_parse_with_options(&go, marked.data(), marked.size());
  if (!out) return *error = "out of memory", -1;
  ctx.options = &options;
  ctx.source = marked.data();
  ctx.marks = &marks;
  std::vector<std::string> lines;
  renderPage(&ctx, out, &lines);
  text->clear();
  for (const std::string& l : lines) text->append(l).push_back('\n');
  if (recode(options.output, text) != 0) return *error = "no converter for the output code", -1;
  return 0;
}

// ---- the program ---------------------------------------------------------

namespace {

int fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "moji: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

int readWhole(const std::string& path, std::string* data, std::string* why) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return *why = std::strerror(errno), -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
    close(fd);
    return -1;
  }
  data->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data->size()) {
    ssize_t n = read(fd, data->data() + got, data->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  int err = errno;
  close(fd);
  if (got < data->size()) return *why = got == 0 && err ? std::strerror(err) : "file truncated while reading", -1;
  return 0;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Writes under a temporary name and renames, so a reader never finds a
// half-written rendering under the real name.
int writeRendering(const std::string& target, const std::string& text, std::string* why) {
  std::string tmp = target + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return *why = std::strerror(errno), -1;
  fchmod(fd, 0644 & ~[] { mode_t m = umask(0); umask(m); return m; }());
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int err = errno;
  if (close(fd) != 0 && done == text.size()) err = errno, done = 0;
  if (done < text.size() || rename(tmp.c_str(), target.c_str()) != 0) {
    *why = std::strerror(err ? err : errno);
    unlink(tmp.c_str());
    return -1;
  }
  return 0;
}

int run(const MojiOptions& o) {
  std::string target = directoryOf(o.input) + kRenderingName;
  // A rendering left from an earlier page must not pass for this one's.
  unlink(target.c_str());
  std::string data, why, text;
  if (readWhole(o.input, &data, &why) != 0) return fail(o.input, why);
  CharsetChoice cs;
  if (convertPage(data.data(), data.size(), o, &text, &why, &cs) != 0) return fail(o.input, why);
  if (!o.quiet) std::fprintf(stderr, "moji: %s: %s (%s)\n", o.input.c_str(), cs.name.c_str(), cs.source);
  if (writeRendering(target, text, &why) != 0) return fail(target, why);
  return 0;
}

}  // namespace

int runMoji(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  MojiOptions o;
  std::string why;
  if (parseOptions(args, &o, &why) != 0) {
    std::fprintf(stderr, "moji: %s\n", why.c_str());
    return 2;
  }
  if (o.help) return std::fputs(usageText(), stdout), 0;
  try {
    return run(o);
  } catch (const std::bad_alloc&) {
    // The standard containers report lack of memory this way.
    return fail(o.input, "out of memory");
  }
}
