// Local pages: a regular file read where it lies as the body, a
// directory's listing written as an HTML page, a saved response's body and
// header (copied: the cache program may drop its own).
#include "tabiro/core/fetch/local_reading.h"

#include <cstring>

#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/work_disk.h"
#include "tabiro/core/fetch/dir_listing.h"
#include "tabiro/core/fetch/local_names.h"
#include "tabiro/core/fetch/response_files.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/document_types.h"
#include "tabiro/core/page/fixed_pages.h"

namespace {

// Copies source to a fresh unique work file and reads it as the body.
Document* readCopy(const char* url, const char* source, const char* header) {
  // A FIFO or a device is no page: refused before a copy could block or
  // fill the disk.
  if (!hostIsReadableRegular(source) || (header && !hostIsReadableRegular(header)))
    return messageDocument(kMessageFileNotFound);
  char body[kPathField];
  if (!takeUniquePath(body)) return messageDocument(kMessageNoWorkFile);
  if (copyFile(source, body) != 0) {
    hostDelete(body);
    return messageDocument(workDiskLacks(fileBytes(source)) ? kMessageDiskFull : kMessageFileNotFound);
  }
  Document* doc = readCopiedResponse(url, body, header);
  return doc ? doc : messageDocument(kMessageNoMemory);
}

// The user's file is the body itself, named by its real path (so the
// pager and the back cache, which follow no link, find it): nothing is
// copied, whatever its size. The file may change while it is shown; the
// back cache sees that by its id, the pager by its length.
Document* readInPlace(const char* url, const char* source) {
  char real[kPathField];
  if (hostRealPath(source, real, sizeof real) != 0 || !hostIsReadableRegular(real))
    return messageDocument(kMessageFileNotFound);
  Document* doc = readResponse(url, real, nullptr);
  if (doc == nullptr) return messageDocument(kMessageNoMemory);
  doc->bodyBorrowed = true;
  doc->storable = false;  // read from disk every time: nothing to keep
  return doc;
}

// The URL of a directory's listing: without query, ending with "/", so
// that its relative links resolve inside the directory.
bool writeListingHeader(const char* url, const char* headerPath) {
  if (!isOneLineValue(url)) return false;
  TextStream* out = textOpen(headerPath, "w");
  if (out == nullptr) return false;
  size_t length = strcspn(url, "?#");
  bool slash = length > 0 && url[length - 1] == '/';
  textPrintf(out, "HTTP/1.0 200 OK\n");
  textPrintf(out, "Content-Type: text/html\n");
  textPuts("X-Real-URI: ", out);
  textWrite(out, url, length);
  textPrintf(out, "%s\n", slash ? "" : "/");
  return textClose(out) == 0;
}

// A work file that could not be written: the disk full is said as such.
Document* notWritten(int error) {
  bool full = hostDiskFullError(error) || workDiskLacks(0);
  return messageDocument(full ? kMessageDiskFull : kMessageNoWorkFile);
}

Document* readDirectory(const char* url, const char* directory) {
  char body[kPathField];
  if (!takeUniquePath(body)) return messageDocument(kMessageNoWorkFile);
  int error = 0;
  int listed = writeDirectoryListing(directory, body, &error);
  if (listed != kListingWritten) {
    hostDelete(body);
    return listed == kListingUnreadable ? messageDocument(kMessageFileNotFound) : notWritten(error);
  }
  char header[kPathField];
  boundedCopy(header, sizeof header, workPath(kResponseName));
  bool headed = writeListingHeader(url, header);
  error = headed ? 0 : hostLastError();
  Document* doc = headed ? readCopiedResponse(url, body, header) : nullptr;
  hostDelete(header);
  if (!headed) hostDelete(body);
  return doc ? doc : headed ? messageDocument(kMessageNoWorkFile) : notWritten(error);
}

}  // namespace

Document* readLocalFile(const char* url) {
  char local[kHostPathField];
  int failure = localFileName(url, local);
  if (failure) return messageDocument(failure);
  if (hostIsDirectory(local)) return readDirectory(url, local);
  Document* doc = readInPlace(url, local);
  typeLocalText(doc);
  return doc;
}

Document* readSavedResponse(const char* url) {
  char body[kPathField], header[kPathField];
  int failure = savedResponsePaths(url, body, header);
  return failure ? messageDocument(failure) : readCopy(url, body, header);
}
