// A private test area: a work directory the browser's work files go to, a
// bin directory that is the whole PATH (for fake child programs), and a
// files directory for fixtures. The browser record is made afresh for the
// area; the environment is put back afterwards.
#pragma once
#include <set>
#include <string>

#include "support/scratch_dir.h"
#include "tabiro/core/page/document.h"
#include "tests/tabiro/fresh_browser.h"

class WorkArea {
 public:
  WorkArea();
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  std::string root;  // the scratch directory
  std::string work() const { return root + "/work/"; }  // the work prefix
  std::string bin() const { return root + "/bin/"; }
  std::string files() const { return root + "/files/"; }
  std::string data() const { return root + "/data"; }  // XDG_DATA_HOME

  // Bytes of a file ("" when it is missing) and writing one.
  static std::string read(const std::string& path);
  static void write(const std::string& path, const std::string& bytes);
  static bool exists(const std::string& path);
  // An executable /bin/sh script in bin/.
  void script(const std::string& name, const std::string& body) const;
  // Names in the work directory.
  std::set<std::string> workFiles() const;
  static std::set<std::string> listing(const std::string& folder);  // names in it

  // A fake fetch program that records its arguments, its order file and
  // its request header file under root, writes reply.head / reply.body
  // (when present under root) to the order's paths and exits with the
  // number in reply.status (0 without one).
  void fakeNetgrab() const;
  // COMSPEC: a command processor whose "copy A B" copies with cp.
  void fakeComspec() const;
  // A fake link extractor and converter; each exits with the number in
  // sift.status / conv.status under root (0 without one).
  void fakeSiftAndConverter() const;

 private:
  FreshBrowser state_;
  ScratchDir scratch_{"tbcore"};
  std::string savedPath_, savedComspec_, savedDataHome_;
  bool hadPath_ = false, hadComspec_ = false, hadDataHome_ = false;
};

// The work files a live document keeps (a borrowed body is the user's).
std::set<std::string> filesOf(const Document* doc);
