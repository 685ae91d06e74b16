// The outputs of a preparation kept under names of their own.
#include "tabiro/core/page/prepared_files.h"

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/work_names.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"

namespace {

// True for a file that holds at least one byte.
bool hasContent(const char* path) {
  int handle = hostOpen(path, kOpenRead);
  if (handle < 0) return false;
  bool any = hostSeek(handle, 0, kSeekEnd) > 0;
  hostClose(handle);
  return any;
}

// Moves a fixed work file to a fresh unique name kept in field. A move
// that fails leaves the field empty: the name is not this document's, and
// a later document may take it.
void keepUnderUniqueName(const char* fixedName, char* field) {
  field[0] = '\0';
  char from[kPathField];
  boundedCopy(from, sizeof from, workPath(fixedName));
  const char* to = uniqueWorkPath();
  if (to == nullptr) return;
  if (hostRename(from, to) == 0) boundedCopy(field, kPathField, to);
}

}  // namespace

void keepOutput(bool succeeded, const char* fixedName, char* field) {
  field[0] = '\0';
  if (succeeded) keepUnderUniqueName(fixedName, field);
  hostDelete(workPath(fixedName));
}

void keepFreshOutput(const char* fixedName, char* field) {
  char fresh[kPathField];
  boundedCopy(fresh, sizeof fresh, workPath(fixedName));
  if (field[0] && hostRename(fresh, field) == 0) return;
  if (field[0]) hostDelete(field);  // the old one would stand for the new
  keepOutput(true, fixedName, field);
}

void keepPageCharset(bool converted, Document* doc) {
  doc->pageCharset[0] = '\0';
  char path[kPathField];
  boundedCopy(path, sizeof path, workPath(kPageCharsetName));
  int handle = converted ? hostOpen(path, kOpenRead) : -1;
  if (handle >= 0) {
    char name[kPageCharsetField] = {};
    long got = hostRead(handle, name, sizeof name - 1);
    hostClose(handle);
    size_t n = 0;
    while (got > 0 && n < static_cast<size_t>(got) && name[n] > ' ' && name[n] <= '~') ++n;
    name[n] = '\0';
    boundedCopy(doc->pageCharset, sizeof doc->pageCharset, name);
  }
  hostDelete(path);
}

void keepFormsAndPage(bool converted, Document* doc) {
  doc->formsPath[0] = doc->markedPagePath[0] = '\0';
  char forms[kPathField];
  boundedCopy(forms, sizeof forms, workPath(kFormsName));
  bool any = converted && hasContent(forms);
  keepOutput(any, kFormsName, doc->formsPath);
  keepOutput(any && doc->formsPath[0], kMarkedPageName, doc->markedPagePath);
}
