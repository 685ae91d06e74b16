/*
 * Gives a test a scratch work area, with the environment pointed into it and shell scripts in
 * place of the outside programs. The constructor saves the variables it changes and the destructor
 * puts them back. Each script records its arguments and inputs under root for the test to read
 * afterwards. The netgrab, tagsift and conv scripts also take their exit status from files there,
 * and netgrab its replies, so a test writes those before the program runs.
 */
#include "tabiro/core/work_area_helper.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tabiro/config/settings.h"
#include "tabiro/core/base/file_names.h"

namespace {

// The value is copied because a later setenv may invalidate getenv's pointer. The flag tells an
// unset variable from an empty one.
void keepEnv(const char* name, std::string* saved, bool* had) {
  const char* value = getenv(name);
  *had = value != nullptr;
  if (value) *saved = value;
}

void restoreEnv(const char* name, const std::string& saved, bool had) {
  if (had) setenv(name, saved.c_str(), 1);
  else unsetenv(name);
}

// "/a/b" gives "b"; a path ending in a slash gives an empty name.
std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

WorkArea::WorkArea() {
  root = scratch_.path;
  mkdir(work().c_str(), 0700);
  mkdir(bin().c_str(), 0700);
  mkdir(files().c_str(), 0700);
  // All three are saved before the first setenv below; later the originals would be lost.
  keepEnv("PATH", &savedPath_, &hadPath_);
  keepEnv("COMSPEC", &savedComspec_, &hadComspec_);
  keepEnv("XDG_DATA_HOME", &savedDataHome_, &hadDataHome_);
  // The user's bookmark page is made on first use: never in the real home.
  setenv("XDG_DATA_HOME", data().c_str(), 1);
  // bin() leads so that the scripts win over installed programs; the system folders stay for the
  // sed, cp and cat they use.
  setenv("PATH", (bin() + ":/usr/bin:/bin").c_str(), 1);
  unsetenv("COMSPEC");
  completeSettings();
  setWorkPrefix(work().c_str());
}

WorkArea::~WorkArea() {
  restoreEnv("PATH", savedPath_, hadPath_);
  restoreEnv("COMSPEC", savedComspec_, hadComspec_);
  restoreEnv("XDG_DATA_HOME", savedDataHome_, hadDataHome_);
}

// A missing file reads as an empty string; exists() tells the two apart.
std::string WorkArea::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WorkArea::write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool WorkArea::exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A script of the same name is replaced.
void WorkArea::script(const std::string& name, const std::string& body) const {
  write(bin() + name, "#!/bin/sh\n" + body + "\n");
  chmod((bin() + name).c_str(), 0755);
}

std::set<std::string> WorkArea::workFiles() const { return listing(work()); }

// Names only, without descending into folders; a folder that cannot be opened gives an empty set.
std::set<std::string> WorkArea::listing(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

// The order file is in text mode: values end in CR.
void WorkArea::fakeNetgrab() const {
  // The second argument is "@" and the order file's path. field picks one value out of it and
  // drops the CR: "Request-Body: /x/p" gives /x/p. Requests are copied under root so the test can
  // read them even if the originals are removed. A reply part is delivered only if the test
  // supplied it, and the status is 0 without reply.status.
  script("netgrab",
         "d='" + root + "'\n"
         "printf '%s\\n' \"$@\" > \"$d/args\"\n"
         "order=${2#@}\n"
         "cp \"$order\" \"$d/order.seen\"\n"
         "field() { sed -n \"s/^$1: \\(.*\\)\\r\\$/\\1/p\" \"$order\"; }\n"
         "req=$(field Request-Header)\n"
         "[ -n \"$req\" ] && cp \"$req\" \"$d/request.seen\"\n"
         "post=$(field Request-Body)\n"
         "[ -n \"$post\" ] && cp \"$post\" \"$d/post.seen\"\n"
         "[ -f \"$d/reply.head\" ] && cp \"$d/reply.head\" \"$(field Response-Header)\"\n"
         "[ -f \"$d/reply.body\" ] && cp \"$d/reply.body\" \"$(field Response-Entity-Body)\"\n"
         "[ -f \"$d/reply.reason\" ] && cp \"$d/reply.reason\" \"$(field Error-Output)\"\n"
         "[ -f \"$d/reply.note\" ] && cp \"$d/reply.note\" \"$(field Note-Output)\"\n"
         "exit $(cat \"$d/reply.status\" 2>/dev/null || echo 0)");
}

void WorkArea::fakeComspec() const {
  // Handles "/c" followed by one command string, which is split at blanks: "copy a b" copies a to
  // b. Any other command ends with status 1.
  script("comspec",
         "printf '%s\\n' \"$@\" > '" + root + "/comspec.args'\n"
         "[ $# -eq 0 ] && exit 0\n"  // the interactive shell, done at once
         "[ \"$1\" = /c ] || exit 1\n"
         "set -- $2\n"
         "[ \"$1\" = copy ] && cp \"$2\" \"$3\" 2>/dev/null");
  setenv("COMSPEC", (bin() + "comspec").c_str(), 1);
}

// The converter writes its text beside the marked page it is given last:
// a title line made from the page's first line, then the page itself.
void WorkArea::fakeSiftAndConverter() const {
  // Here the order file is the first argument. Output-Path is a prefix, to which the file names
  // are joined directly.
  script("tagsift",
         "d='" + root + "'\n"
         "order=${1#@}\n"
         "cp \"$order\" \"$d/sift.order\"\n"
         "printf '%s\\n' \"$@\" > \"$d/sift.args\"\n"
         "field() { sed -n \"s/^$1: \\(.*\\)\\r\\$/\\1/p\" \"$order\"; }\n"
         "out=$(field Output-Path)\n"
         "cp \"$(field Target)\" \"${out}__HTML__.HTM\"\n"
         "field Base-URI > \"${out}__LINK__\"\n"
         "exit $(cat \"$d/sift.status\" 2>/dev/null || echo 0)");
  // The empty loop leaves page holding the last argument. With /S among three arguments, the
  // attribute line reads "0 0 3 heading".
  script("conv",
         "d='" + root + "'\n"
         "printf '%s\\n' \"$@\" > \"$d/conv.args\"\n"
         "for page; do :; done\n"
         "{ printf 'TITLE : '; cat \"$page\"; } > \"$(dirname \"$page\")/__HTML__.TXT\"\n"
         // Asked for the attributes, a run that tells the runs apart by
         // their arguments' count.
         "case \" $* \" in *' /S '*) printf '0 0 %s heading\\n' $# > \"$(dirname \"$page\")/__ATTR__\";; esac\n"
         "exit $(cat \"$d/conv.status\" 2>/dev/null || echo 0)");
  setStringSetting(kConverterProgram, "conv");
}

// A borrowed body is left out, as it is not the document's own file. The check compares addresses,
// not text, so it skips a field only when receivedBody returns that very field. Empty paths are
// skipped too.
std::set<std::string> filesOf(const Document* doc) {
  std::set<std::string> names;
  const char* body = doc->bodyBorrowed ? receivedBody(doc) : "";
  for (const char* path : {doc->bodyPath, doc->textRenderingPath, doc->linkListPath,
                           doc->fragmentListPath, doc->anchorsPath, doc->attributesPath, doc->responsePath,
                           doc->packedPath})
    if (path[0] != '\0' && path != body) names.insert(baseName(path));
  return names;
}
