// The home, help and bookmark pages beside the program and the fixed
// message documents.
#include "tabiro/core/page/fixed_pages.h"

#include <cstdio>
#include <cstring>

#include "common/installed.h"
#include "common/url_forms.h"
#include "common/visible_text.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "protocol/netgrab_order.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/bookmark_file.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/texts.h"

const char kMessageUrl[] = "tabiro://message/";

namespace {

// "file:///" and a path field.
constexpr size_t kPageUrlField = sizeof "file:///" - 1 + kPathField;

void pageUrl(const char* name, char* out) {
  char path[kPathField];
  programDirPath(name, path);
  fileUrlFromPath(path, out, kPageUrlField, kHostFlavour);
}

}  // namespace

namespace {

// Setting 316 is the definition file's Shift_JIS, as a typed line is; a
// "~/" at its start is the home directory, as in a typed save name.
char* homeFromSetting(const char* setting) {
  if (setting[0] != '~' || setting[1] != '/') return typedUrlFrom(setting);
  char path[kHostPathField];
  return hostSaveName(setting, path, sizeof path) == 0 ? startUrlFrom(path) : nullptr;
}

}  // namespace

const char* homeUrl() {
  // Read as a start argument is: a URL, a local path, a bare host.
  static char* chosen = nullptr;
  const char* environment = hostGetEnv("WWW_HOME");
  const char* setting = homePageSetting();
  char* url = environment && *environment ? startUrlFrom(environment)
              : setting && *setting       ? homeFromSetting(setting)
                                          : nullptr;
  hostFree(chosen);
  chosen = url;
  if (chosen) return chosen;
  static char shipped[kPageUrlField];
  pageUrl("MYHOME.HTM", shipped);
  return shipped;
}

const char* helpUrl() {
  static char url[kPageUrlField];
  pageUrl("TBHELP.TXT", url);
  return url;
}

const char* bookmarkUrl() {
  DataProblem why;
  return bookmarkUrl(&why);
}

const char* bookmarkUrl(DataProblem* why) {
  static char url[sizeof "file://" + kHostPathField];
  char path[kHostPathField];
  if (prepareUserBookmarks(path, sizeof path, why) == 0 &&
      fileUrlFromPath(path, url, sizeof url, kHostFlavour) == 0)
    return url;
  pageUrl("BOOKMARK.HTM", url);
  return url;
}

namespace {

// The URL every message document shows; Document::url is not const, but
// nothing writes through it.
char messageUrlText[] = "tabiro://message/";

void makeMessageDocuments(Document* docs) {
  for (int n = 0; n < kMessageCount; ++n) {
    docs[n] = Document{};
    docs[n].kind = kMessageDocument;
    docs[n].url = messageUrlText;
    docs[n].messageText = messageDocumentText(n);
  }
}

}  // namespace

namespace {

MessageDocuments& madeMessageDocuments() {
  MessageDocuments& m = currentMessageDocuments();
  if (!m.made) {
    makeMessageDocuments(m.docs);
    m.stopped = m.docs[kMessageFetchFailed];
    m.stopped.messageText = tabiroText(kFetchStoppedText);
    m.made = true;
  }
  return m;
}

}  // namespace

Document* messageDocument(int n) {
  if (n < 0 || n >= kMessageCount) return nullptr;
  MessageDocuments& m = madeMessageDocuments();
  // Looked up on every use, as the entry may be renamed or gone.
  m.docs[n].mediaType = mediaTypeFor("tabiro/message");
  return &m.docs[n];
}

Document* fetchStoppedDocument() {
  MessageDocuments& m = madeMessageDocuments();
  m.stopped.mediaType = mediaTypeFor("tabiro/message");
  return &m.stopped;
}

bool isFetchStopped(const Document* doc) {
  return doc && doc == &currentMessageDocuments().stopped;
}

namespace {

// The fetch program's exit statuses that have a text of their own; any
// other status of 2 or more is message 5.
struct StatusText {
  int status;
  TabiroText text;
};
constexpr StatusText kFetchStatusTexts[] = {
    {kStatusHostNotFound, kFetchHostNotFoundText}, {kStatusRefused, kFetchRefusedText},
    {kStatusTimeout, kFetchTimeoutText},           {kStatusTls, kFetchTlsText},
    {kStatusTransfer, kFetchTransferText},
};

const char* fetchStatusText(int status) {
  for (const StatusText& row : kFetchStatusTexts)
    if (row.status == status) return tabiroText(row.text);
  return messageDocumentText(kMessageFetchFailed);
}

}  // namespace

Document* fetchFailureDocument(int status, const char* url, const char* reason) {
  const char* head = fetchStatusText(status);
  char shownUrl[kHostPathField];
  visibleText(url ? url : "", shownUrl, sizeof shownUrl);
  const char* format = tabiroText(kFetchFailurePageText);
  const char* why = reason ? reason : "";
  size_t size = strlen(format) + strlen(head) + strlen(shownUrl) + strlen(why) + 1;
  auto* doc = static_cast<Document*>(hostAlloc(sizeof(Document)));
  char* text = static_cast<char*>(hostAlloc(size));
  if (doc == nullptr || text == nullptr) {
    hostFree(doc);
    hostFree(text);
    return messageDocument(kMessageFetchFailed);
  }
  snprintf(text, size, format, head, shownUrl, why);
  *doc = *messageDocument(kMessageFetchFailed);
  doc->messageText = text;
  doc->ownedMessage = text;
  return doc;
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<MessageDocuments> gMessages("browser record");

}  // namespace

MessageDocuments* useMessageDocuments(MessageDocuments* part) { return gMessages.install(part); }
MessageDocuments& currentMessageDocuments() { return gMessages.get(); }
