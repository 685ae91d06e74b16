#include "companions/moji/moji.h"

#include <fcntl.h>
#include <gumbo.h>
#include <iconv.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/program_info.h"
#include "companions/moji/marks.h"
#include "companions/moji/memory_bound.h"
#include "companions/moji/phases.h"
#include "companions/moji/plain_text.h"
#include "companions/moji/recode.h"
#include "companions/moji/render.h"
#include "companions/moji/sidefiles.h"
#include "companions/moji/textcode.h"
#include "companions/moji/styles.h"
#include "companions/moji/unpack.h"
#include "platform/file.h"
#include "protocol/moji_options.h"

namespace {

// How much of the page the binary check looks at, and the share of
// control bytes in it past which the page is data: uniform bytes (images,
// compressed or encrypted bodies) hold about one in ten, a real page
// at most a few strays.
constexpr size_t kSniffBytes = 64 * 1024;
constexpr size_t kBinaryPercent = 5;

// A control byte no text page holds (ESC is ISO-2022-JP's, the form feed
// and the DOS end-of-file mark turn up in old pages).
bool strayControl(unsigned char b) {
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B && b != 0x1A;
}

bool looksBinary(const CharsetChoice& cs, const char* data, size_t len) {
  if (cs.kind == Charset::Utf16Le || cs.kind == Charset::Utf16Be) return false;
  size_t n = len < kSniffBytes ? len : kSniffBytes, controls = 0;
  for (size_t i = 0; i < n; ++i) controls += strayControl(static_cast<unsigned char>(data[i]));
  return controls * 100 > n * kBinaryPercent;
}

// The parse tree lives in an arena freed in one go: releasing its
// hundreds of thousands of nodes one by one costs more than a third of
// the parse. The parser gives back many blocks while it works (grown
// buffers and vectors, token scratch), so blocks come in size classes,
// each class carved from its own aligned pages, and a given-back block
// goes on its class's list for the next request. The page a block lies
// in (its address rounded down) names its class, so blocks carry no
// header. A block too big for a page gets a page-aligned allocation of
// its own with the same header in front, freed when given back.
struct Arena {
  static constexpr size_t kPage = 64 * 1024;
  static constexpr size_t kSlab = 64 * kPage;    // pages are cut from slabs
  static constexpr size_t kHeader = 16;
  static constexpr size_t kStep = 8;
  static constexpr size_t kExact = 256;          // classes every 8 bytes up to here
  static constexpr size_t kExactClasses = kExact / kStep;
  static constexpr size_t kClasses = kExactClasses + 6;  // then 512 B to 16 KB
  static constexpr size_t kMaxInPage = 16 * 1024;
  static constexpr uint32_t kOwn = 0xFFFFFFFF;
  struct Class {
    void* list = nullptr;  // given-back blocks
    char* next = nullptr;  // rest of the current page
    size_t left = 0;
  };
  std::vector<void*> slabs;
  char* slabNext = nullptr;
  size_t slabLeft = 0;
  std::unordered_set<void*> own;  // oversized blocks still held
  Class classes[kClasses];

  static size_t classOf(size_t n) {
    if (n <= kExact) return n == 0 ? 0 : (n - 1) / kStep;
    return kExactClasses + std::bit_width(n - 1) - 9;
  }
  static size_t classSize(size_t c) {
    return c < kExactClasses ? (c + 1) * kStep : size_t{1} << (c - kExactClasses + 9);
  }
  static uint32_t* headerOf(void* p) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(p) & ~(kPage - 1));
  }

  void* take(size_t n) {
    if (n > kMaxInPage) return takeOwn(n);
    size_t c = classOf(n);
    Class& k = classes[c];
    if (void* p = k.list) {
      k.list = *static_cast<void**>(p);
      return p;
    }
    size_t size = classSize(c);
    if (size > k.left) {
      char* page = static_cast<char*>(newPage(c));
      if (!page) return nullptr;
      k.next = page + kHeader;
      k.left = kPage - kHeader;
    }
    void* p = k.next;
    k.next += size;
    k.left -= size;
    return p;
  }
  void give(void* p) {
    if (!p) return;
    uint32_t c = *headerOf(p);
    if (c == kOwn) {
      own.erase(headerOf(p));
      memoryGiven(malloc_usable_size(headerOf(p)));
      return std::free(headerOf(p));
    }
    *static_cast<void**>(p) = classes[c].list;
    classes[c].list = p;
  }
  void* takeOwn(size_t n) {
    void* block = nullptr;
    if (posix_memalign(&block, kPage, n + kHeader) != 0) return nullptr;
    memoryTaken(malloc_usable_size(block));
    own.insert(block);
    *static_cast<uint32_t*>(block) = kOwn;
    return static_cast<char*>(block) + kHeader;
  }
  void* newPage(size_t c) {
    if (slabLeft == 0) {
      void* slab = nullptr;
      if (posix_memalign(&slab, kPage, kSlab) != 0) return nullptr;
      memoryTaken(kSlab);
      slabs.push_back(slab);
      slabNext = static_cast<char*>(slab);
      slabLeft = kSlab;
    }
    char* p = slabNext;
    slabNext += kPage;
    slabLeft -= kPage;
    *reinterpret_cast<uint32_t*>(p) = static_cast<uint32_t>(c);
    return p;
  }
  ~Arena() {
    memoryGiven(slabs.size() * kSlab);
    for (void* p : slabs) std::free(p);
    for (void* p : own) {
      memoryGiven(malloc_usable_size(p));
      std::free(p);
    }
  }
};

// The parser cannot take a refusal (nor an exception through its frames):
// its blocks and the arena's own lists are counted, never refused. The
// page was cut before parsing so that they fit.
void* arenaTake(void* arena, size_t n) {
  UnrefusedMemory unrefused;
  return static_cast<Arena*>(arena)->take(n);
}
void arenaGive(void* arena, void* p) {
  UnrefusedMemory unrefused;
  static_cast<Arena*>(arena)->give(p);
}

// Takes the text piece by piece; 0, or -1 when it cannot.
using TextSink = std::function<int(const char*, size_t)>;

// Hands the text on in pieces of whole lines, recoded from Shift_JIS to
// EUC-JP when that is asked for (UTF-8 is laid out in its own code). A
// piece ends after a line feed, which is never part of a character, so
// the pieces recode as the whole would.
struct TextOut {
  static constexpr size_t kPiece = 64 * 1024;
  const TextSink& sink;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::string piece, coded;
  bool failed = false;

  explicit TextOut(const TextSink& s) : sink(s) {}
  ~TextOut() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool open(OutputCode code) {
    if (code != OutputCode::EucJp) return true;
    cd = iconv_open("EUC-JP-MS", "CP932");
    return cd != reinterpret_cast<iconv_t>(-1);
  }
  void line(const std::string& l) {
    piece.append(l).push_back('\n');
    if (piece.size() >= kPiece) flush();
  }
  void flush() {
    if (piece.empty() || failed) return;
    const std::string& out = cd == reinterpret_cast<iconv_t>(-1) ? piece : recoded();
    failed = sink(out.data(), out.size()) != 0;
    piece.clear();
  }
  // A byte the converter cannot read becomes '?' and the rest goes on.
  // Shift_JIS to EUC-JP has no shift state to close.
  const std::string& recoded() {
    coded.clear();
    Recoding how{"?"};
    how.closeState = false;
    recode(cd, piece.data(), piece.size(), how, &coded);
    return coded;
  }
};

// The rendered lines of the page, the parse tree and everything it
// points into already given up. owned, when not null, holds the page
// (data, len): it is given up once decoded, or taken as the page's UTF-8
// when that is the page's bytes as they stand.
int renderLines(const char* data, size_t len, std::string* owned, bool partial, const MojiOptions& options,
                std::vector<std::string>* lines, std::string* error, CharsetChoice* charsetOut,
                SideTexts* side, const std::vector<FormEdit>* edits) {
  CharsetChoice cs = chooseCharset(data, len);
  if (charsetOut) *charsetOut = cs;
  if (looksBinary(cs, data, len)) {
    *error = "binary data, not an HTML page";
    return -1;
  }
  std::string utf8;
  phaseMark("charset");
  if (owned && decodesAsItIs(cs, data, len)) {
    utf8.swap(*owned);
  } else if (decodeToUtf8(cs, data, len, &utf8) != 0) {
    *error = "no converter for " + cs.name;
    return -1;
  }
  if (owned) std::string().swap(*owned);
  phaseMark("decode");
  std::string marked;
  RenderContext ctx;
  std::vector<MarkAt> marks;
  placeMarks(utf8, &marked, &marks);
  std::string().swap(utf8);
  size_t bound = mojiMemoryBound();
  size_t besides = memoryHeld() > marked.capacity() ? memoryHeld() - marked.capacity() : 0;
  if (size_t fit = fittingPageLength(marked, bound, besides); fit < marked.size()) {
    marked.resize(fit);
    marked.shrink_to_fit();
    partial = true;
  }
  phaseMark("marks");
  GumboOptions go = kGumboDefaultOptions;
  go.max_errors = 0;  // the error list costs gigabytes on misnested pages
  Arena arena;
  go.allocator = arenaTake;
  go.deallocator = arenaGive;
  go.userdata = &arena;
  GumboOutput* out = gumbo_parse_with_options(&go, marked.data(), marked.size());
  if (!out) {
    *error = "out of memory";
    return -1;
  }
  phaseMark("parse");
  ctx.options = &options;
  ctx.layout = LayoutCode{layoutCode(options), options.ambiguousWidth == 2, options.attributes};
  ctx.source = marked.data();
  ctx.marks = &marks;
  FormModel forms;
  collectForms(out->root, marked.data(), marked.size(), &forms);
  if (side && options.forms) side->forms = formLines(forms, cs, options.base);
  if (side && (options.forms || options.anchors)) side->charset = percentEncode(cs.name) + "\n";
  if (forms.refresh.meta) {
    CharsetChoice utf8{Charset::Utf8, "UTF-8"};
    ctx.refreshTarget = resolveUrl(forms.refresh.url, utf8, pageBase(forms, utf8, options.base));
  }
  if (edits && applyEdits(*edits, &forms, error) != 0) return -1;
  ctx.forms = &forms;
  phaseMark("forms");
  std::vector<Anchor> anchors;
  resetWalkMemory();
  renderPage(&ctx, out, lines, &anchors);
  if (partial || walkMemoryShort()) {
    lines->emplace_back();
    lines->push_back(inLayoutCode(ctx.layout, pageCutNote(bound)));
  }
  if (side && options.anchors) side->anchors = anchorLines(anchors, cs);
  if (options.attributes) {
    std::vector<StyleRun> runs;
    takeStyles(ctx.layout, lines, &runs);
    if (side) side->attributes = attributeLines(runs);
  }
  phaseMark("render");
  return 0;
}

// partial: the page was read in part.
int convertInto(const char* data, size_t len, std::string* owned, bool partial, const MojiOptions& options,
                const TextSink& sink, std::string* error, CharsetChoice* charsetOut, SideTexts* side,
                const std::vector<FormEdit>* edits) {
  std::vector<std::string> lines;
  if (renderLines(data, len, owned, partial, options, &lines, error, charsetOut, side, edits) != 0) return -1;
  TextOut out(sink);
  if (!out.open(options.output)) {
    *error = "no converter for the output code";
    return -1;
  }
  for (const std::string& l : lines) out.line(l);
  out.flush();
  phaseMark("text");
  return out.failed ? -2 : 0;
}

}  // namespace

int convertPage(const char* data, size_t len, const MojiOptions& options, std::string* text,
                std::string* error, CharsetChoice* charsetOut, SideTexts* side,
                const std::vector<FormEdit>* edits) {
  text->clear();
  TextSink append = [text](const char* s, size_t n) { text->append(s, n); return 0; };
  return convertInto(data, len, nullptr, false, options, append, error, charsetOut, side, edits);
}

// ---- the program ---------------------------------------------------------

namespace {

int fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "moji: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

// The largest page laid out: its tree, boxes and lines take several times
// its size, and past this they would not fit the memory a page may take.
// A larger page is refused with a message instead of ending killed.
constexpr off_t kLargestPage = off_t{256} * 1024 * 1024;

// Reads the file, or its first `most` bytes (*cut then says so).
int readWhole(const std::string& path, std::string* data, std::string* why, size_t most = SIZE_MAX,
              bool* cut = nullptr) {
  // A FIFO or a device is refused without waiting for a writer.
  int fd = hostOpenRegular(path.c_str());
  if (fd < 0) {
    *why = errno == EISDIR ? "is a directory" : errno == EINVAL ? "not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    close(fd);
    return -1;
  }
  if (st.st_size > kLargestPage) {
    *why = "larger than 256 MB, the most that is laid out";
    close(fd);
    return -1;
  }
  size_t size = static_cast<size_t>(st.st_size);
  if (cut) *cut = size > most;
  data->resize(size > most ? most : size);
  size_t got = 0;
  while (got < data->size()) {
    ssize_t n = read(fd, data->data() + got, data->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  int err = errno;
  close(fd);
  if (got < data->size()) {
    *why = got == 0 && err ? std::strerror(err) : "file truncated while reading";
    return -1;
  }
  return 0;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Each output is written under a temporary name and renamed when whole,
// so a reader never finds a half-written file under the real name.
// The file is made at the first piece, once the page has been rendered.
struct Output {
  std::string target, tmp;
  int fd = -1;
  int err = 0;
  bool renamed = false;

  explicit Output(std::string t) : target(std::move(t)) {}
  ~Output() {
    if (fd >= 0) close(fd);
    if (!tmp.empty() && !renamed) unlink(tmp.c_str());
  }
  int open() {
    tmp = target + ".XXXXXX";
    fd = mkstemp(tmp.data());
    if (fd < 0) {
      err = errno;
      tmp.clear();
      return -1;
    }
    fchmod(fd, 0644 & ~[] { mode_t m = umask(0); umask(m); return m; }());
    return 0;
  }
  int put(const char* s, size_t n) {
    if (fd < 0 && open() != 0) return -1;
    for (size_t done = 0; done < n;) {
      ssize_t w = write(fd, s + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        err = errno;
        return -1;
      }
      done += static_cast<size_t>(w);
    }
    return 0;
  }
  int commit(std::string* why) {
    if (fd < 0 && open() != 0) {
      *why = std::strerror(err);
      return -1;
    }
    int c = close(fd);
    fd = -1;
    if (c != 0 || rename(tmp.c_str(), target.c_str()) != 0) {
      *why = std::strerror(errno);
      return -1;
    }
    renamed = true;
    return 0;
  }
};

// The side files the options ask for, each with its text.
struct SideOutput {
  const char* name;
  bool wanted;
  const std::string* text;
};

// Side files first, the rendering last: the rendering is there only when
// everything is. What was renamed before a failure is taken back.
int commitAll(std::vector<Output*>& outputs) {
  std::string why;
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i]->commit(&why) == 0) continue;
    for (size_t j = 0; j < i; ++j) unlink(outputs[j]->target.c_str());
    return fail(outputs[i]->target, why);
  }
  return 0;
}

int run(const MojiOptions& o) {
  std::string dir = directoryOf(o.input);
  Output r(dir + kRenderingName);
  SideTexts side;
  const SideOutput sides[] = {{kAnchorsName, o.anchors, &side.anchors},
                              {kFormsName, o.forms, &side.forms},
                              {kPageCharsetName, o.anchors || o.forms, &side.charset},
                              {kAttributesName, o.attributes, &side.attributes}};
  // Files left from an earlier page must not pass for this one's.
  unlink(r.target.c_str());
  for (const SideOutput& s : sides) unlink((dir + s.name).c_str());
  std::string data, why;
  std::vector<FormEdit> edits;
  if (!o.edits.empty()) {
    if (readWhole(o.edits, &data, &why) != 0) return fail(o.edits, why);
    if (parseEdits(data, &edits, &why) != 0) return fail(o.edits, why);
  }
  bool partial = false;
  if (readWhole(o.input, &data, &why, readablePageBytes(mojiMemoryBound()), &partial) != 0) return fail(o.input, why);
  phaseMark("read");
  CharsetChoice cs;
  TextSink sink = [&r](const char* s, size_t n) { return r.put(s, n); };
  int rc = convertInto(data.data(), data.size(), &data, partial, o, sink, &why, &cs, &side,
                       o.edits.empty() ? nullptr : &edits);
  if (rc == -1) return fail(o.input, why);
  if (!o.quiet) std::fprintf(stderr, "moji: %s: %s (%s)\n", o.input.c_str(), cs.name.c_str(), cs.source);
  if (rc == -2) return fail(r.target, std::strerror(r.err ? r.err : EIO));
  std::vector<Output> files;
  files.reserve(std::size(sides));
  std::vector<Output*> order;
  for (const SideOutput& s : sides) {
    if (!s.wanted) continue;
    Output& f = files.emplace_back(dir + s.name);
    if (f.put(s.text->data(), s.text->size()) != 0) return fail(f.target, std::strerror(f.err ? f.err : EIO));
    order.push_back(&f);
  }
  order.push_back(&r);
  int written = commitAll(order);
  phaseMark("write");
  return written;
}

// /Z: the page unpacked into its file, whole, or the part that came (a
// damaged or cut stream) with kUnpackedInPart; at most what a page may be
// laid out at, so a small stream cannot fill the disk.
int runUnpack(const MojiOptions& o) {
  std::string data, why;
  if (readWhole(o.input, &data, &why) != 0) return fail(o.input, why);
  Output out(o.unpackTo);
  unlink(out.target.c_str());  // an earlier page's must not pass for this one's
  UnpackSink sink = [&out](const char* s, size_t n) { return out.put(s, n); };
  Unpacked got = unpackGzip(data.data(), data.size(), static_cast<size_t>(kLargestPage), sink);
  if (got == Unpacked::NotGzip) return fail(o.input, "no gzip stream");
  if (got == Unpacked::SinkFailed) return fail(out.target, std::strerror(out.err ? out.err : EIO));
  if (out.commit(&why) != 0) return fail(out.target, why);
  if (got == Unpacked::Whole) return 0;
  if (!o.quiet) std::fprintf(stderr, "moji: %s: only part of it unpacked\n", o.input.c_str());
  return kUnpackedInPart;
}

}  // namespace

int runMoji(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  MojiOptions o;
  std::string why;
  if (parseOptions(args, &o, &why) != 0 || readBaseFile(&o, &why) != 0) {
    std::fprintf(stderr, "moji: %s\n", why.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (o.version) {
    printVersion("moji");
    return 0;
  }
  try {
    if (!o.unpackTo.empty()) return runUnpack(o);
    return o.text ? runPlainText(o) : run(o);
  } catch (const std::bad_alloc&) {
    // The standard containers report lack of memory this way, and the
    // program's operator new past the bound.
    return fail(o.input, "out of memory: more than the bound of " + boundText(mojiMemoryBound()) +
                             " (TABIRO_FREE_MEMORY)");
  }
}
