#include "tabiro/core/page/fixed_pages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/cp932.h"
#include "platform/file.h"
#include "support/env_var.h"
#include "support/host_code.h"
#include "support/scratch_dir.h"
#include "support/sjis.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/bookmark_file.h"
#include "tabiro/core/session/bookmarks.h"
#include "tabiro/core/base/data_folder.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/work_area_helper.h"

namespace {

TEST(MessageDocuments, EightFixedRecords) {
  FreshBrowser state;
  const std::string texts[] = {
      "",
      sjis("メモリが足りません。"),
      sjis("ファイルが見つかりません。"),
      sjis("ファイル名が長すぎます。"),
      sjis("そのプロトコルには対応していません。"),
      sjis("NETGRABがエラーで終了しました。"
           "データは取得できませんでした。"),
      sjis("何らかのエラーです。"),
      sjis("作業ファイルにアクセスできませんでした。"),
      sjis("作業ディレクトリのディスクがいっぱいです。"),
  };
  for (int n = 0; n < kMessageCount; ++n) {
    SCOPED_TRACE(n);
    Document* doc = messageDocument(n);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, kMessageDocument);
    EXPECT_EQ(std::string(doc->messageText), texts[n]);
    EXPECT_STREQ(doc->url, "tabiro://message/");
    EXPECT_EQ(doc->mediaType, mediaTypeFor("tabiro/message"));
    EXPECT_EQ(doc->mediaType->id, kMessageId);
    EXPECT_EQ(doc->contentType, nullptr);
    EXPECT_EQ(doc->saveFormats, nullptr);
    EXPECT_FALSE(doc->storable);
  }
  EXPECT_EQ(messageDocument(kMessageCount), nullptr);
  EXPECT_EQ(messageDocument(-1), nullptr);
}

TEST(PageUrls, FileUrlsOfTheFilesBesideTheProgram) {
  FreshBrowser state;
  setProgramPath("core_test");
  struct {
    const char* (*url)();
    const char* name;
  } pages[] = {{homeUrl, "MYHOME.HTM"}, {helpUrl, "TBHELP.TXT"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    char path[kPathField];
    programDirPath(page.name, path);
    ASSERT_EQ(path[0], '/');
    EXPECT_EQ(std::string(page.url()), std::string("file://") + path);
  }
}

// The home page: WWW_HOME, else setting 316, else MYHOME.HTM; each is
// read as a start argument (a URL, a local path, a bare host).
TEST(PageUrls, HomePageFromTheEnvironmentOrTheSetting) {
  FreshBrowser state;
  setProgramPath("core_test");
  ScratchDir dir("home_page");
  std::string page = dir.write("start.html", "<p>start</p>");
  char shipped[kPathField];
  programDirPath("MYHOME.HTM", shipped);
  struct {
    const char* environment;  // WWW_HOME, null: unset
    const char* setting;      // 316, null: unset
    std::string url;
  } cases[] = {
      {nullptr, nullptr, std::string("file://") + shipped},
      {"", "", std::string("file://") + shipped},
      {"http://example.org/a", nullptr, "http://example.org/a"},
      {"example.org", nullptr, "http://example.org"},
      {page.c_str(), nullptr, "file://" + page},
      {nullptr, "http://set.example/", "http://set.example/"},
      {"http://env.example/", "http://set.example/", "http://env.example/"},
      {"", "http://set.example/", "http://set.example/"},
      {nullptr, "~/start.html", "file://" + page},
  };
  EnvVar user("HOME", dir.path.c_str());
  for (const auto& c : cases) {
    EnvVar home("WWW_HOME", c.environment);
    setStringSetting(kHomePage, c.setting);
    EXPECT_EQ(std::string(homeUrl()), c.url)
        << (c.environment ? c.environment : "-") << " " << (c.setting ? c.setting : "-");
  }
}

class BookmarkTest : public ::testing::Test {
 protected:
  std::string file() { return area.files() + "BOOKMARK.HTM"; }
  // A document of url titled by its first text line, as an HTML page is.
  Document* page(const std::string& url, const std::string& title) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, title + "\n");
    Document* doc = readResponse(url.c_str(), body.c_str(), nullptr);
    doc->mediaType = mediaTypeFor("text/html");
    doc->kind = kHtmlDocument;
    return doc;
  }
  int append(Document* doc, int* error = nullptr) {
    int ignored = 0;
    int result = appendBookmark(file().c_str(), doc, error ? error : &ignored);
    releaseDocument(doc);
    return result;
  }
  void SetUp() override {
    area.fakeSiftAndConverter();
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    WorkArea::write(file(), "<H1>Bookmarks</H1>\r\n");
  }
  void TearDown() override { hostFailWriteAt(0); }
  WorkArea area;
};

TEST_F(BookmarkTest, AppendsOneLinePerBookmark) {
  ASSERT_EQ(append(page("http://h/", "Top page")), 0);
  int error = 0;
  ASSERT_EQ(appendBookmark(file().c_str(), messageDocument(kMessageFileNotFound), &error), 0);
  EXPECT_EQ(WorkArea::read(file()),
            "<H1>Bookmarks</H1>\r\n"
            "<A HREF=\"http://h/\">Top page</A><BR>\r\n"
            "<A HREF=\"tabiro://message/\">" + sjis("TABIRO メッセージ") + "</A><BR>\r\n");
}

// A title or URL must never end the link or start markup of its own: the
// bookmark after it has to stay a link of its own.
TEST_F(BookmarkTest, TitleAndUrlCannotBreakOutOfTheirLine) {
  struct {
    const char* url;
    const char* title;
    const char* line;
  } cases[] = {
      {"http://h/a", "A <script> primer",
       "<A HREF=\"http://h/a\">A &lt;script&gt; primer</A><BR>\r\n"},
      {"http://h/b", "Hi</A><A HREF=\"file:///etc/passwd\">Click me",
       "<A HREF=\"http://h/b\">Hi&lt;/A&gt;&lt;A HREF=&quot;file:///etc/passwd&quot;&gt;Click me"
       "</A><BR>\r\n"},
      {"http://h/q?a=1&b=\"2\"<x>", "Tom & Jerry",
       "<A HREF=\"http://h/q?a=1&amp;b=&quot;2&quot;<x>\">Tom &amp; Jerry</A><BR>\r\n"},
  };
  std::string expected = "<H1>Bookmarks</H1>\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_EQ(append(page(c.url, c.title)), 0);
    expected += c.line;
  }
  ASSERT_EQ(append(page("http://h/next", "Next")), 0);
  expected += "<A HREF=\"http://h/next\">Next</A><BR>\r\n";
  EXPECT_EQ(WorkArea::read(file()), expected);
}

TEST_F(BookmarkTest, ShiftJisTitleKeepsItsBytes) {
  // Trail bytes run from 40h: none of them is one of the escaped four.
  std::string title = sjis("表示の<テスト>");
  ASSERT_EQ(append(page("http://h/", title)), 0);
  EXPECT_EQ(WorkArea::read(file()), "<H1>Bookmarks</H1>\r\n<A HREF=\"http://h/\">" +
                                        sjis("表示の&lt;テスト&gt;") + "</A><BR>\r\n");
}

TEST_F(BookmarkTest, RedirectedPageRecordsItsRealUrl) {
  std::string header = area.files() + "h.res";
  WorkArea::write(header, "HTTP/1.0 200 OK\r\nX-Real-URI: http://h/real.txt\r\n");
  Document* doc = readResponse("http://h/asked", "/body", header.c_str());
  ASSERT_EQ(append(doc), 0);
  EXPECT_EQ(WorkArea::read(file()), "<H1>Bookmarks</H1>\r\n"
                                    "<A HREF=\"http://h/real.txt\">http://h/real.txt</A><BR>\r\n");
}

// A document without a title of its own is listed by its URL as it is
// shown: a user-info part as the mark, so no password is in the page's
// text, escapes read (the file is Shift_JIS, whatever the terminal's
// code); the link keeps the URL whole, so it still logs in.
TEST_F(BookmarkTest, UntitledPageShowsItsUrlWithoutTheUserInfo) {
  struct {
    const char* what;
    TextCode code;
    const char* url;
    const char* line;  // UTF-8, compared as Shift_JIS
  } cases[] = {
      {"a password", TextCode::kShiftJis, "http://user:secret@h.test:8080/a.txt",
       "<A HREF=\"http://user:secret@h.test:8080/a.txt\">http://…@h.test:8080/a.txt</A><BR>\r\n"},
      {"a user name posing as the host", TextCode::kShiftJis, "http://www.bank.example@127.0.0.1/b.txt",
       "<A HREF=\"http://www.bank.example@127.0.0.1/b.txt\">http://…@127.0.0.1/b.txt</A><BR>\r\n"},
      {"on a UTF-8 terminal the mark in Shift_JIS", TextCode::kUtf8, "http://u:p@h.test/c.txt",
       "<A HREF=\"http://u:p@h.test/c.txt\">http://…@h.test/c.txt</A><BR>\r\n"},
      {"an escape read, & escaped", TextCode::kShiftJis, "http://h.test/%E6%97%A5.txt?a&b",
       "<A HREF=\"http://h.test/%E6%97%A5.txt?a&amp;b\">http://h.test/日.txt?a&amp;b</A><BR>\r\n"},
  };
  std::string expected = "<H1>Bookmarks</H1>\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostCodeScope code(c.code);
    ASSERT_EQ(append(readResponse(c.url, "/body", nullptr)), 0);
    expected += sjis(c.line);
    EXPECT_EQ(WorkArea::read(file()), expected);
  }
}

// A full disk half-way through the line: the file is cut back, the
// failure is told, and the next bookmark starts a line of its own.
TEST_F(BookmarkTest, FullDiskLeavesNoHalfLine) {
  Document* doc = page("http://12.example/long/path", "Lost");
  documentTitle(doc);  // the page is prepared before the disk fills
  hostFailWriteAt(1);
  int error = 0;
  EXPECT_EQ(append(doc, &error), -1);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(WorkArea::read(file()), "<H1>Bookmarks</H1>\r\n");
  ASSERT_EQ(append(page("http://h/", "Kept")), 0);
  EXPECT_EQ(WorkArea::read(file()),
            "<H1>Bookmarks</H1>\r\n<A HREF=\"http://h/\">Kept</A><BR>\r\n");
}

TEST_F(BookmarkTest, MissingFileIsAFailureWithItsReason) {
  std::string missing = area.files() + "no/such/dir/BOOKMARK.HTM";
  int error = 0;
  EXPECT_EQ(appendBookmark(missing.c_str(), messageDocument(kMessageEmpty), &error), -1);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(WorkArea::exists(missing));
}

void programDirIs(const std::string& dir) {
  snprintf(currentFileNames().programDir, sizeof FileNames::programDir, "%s/", dir.c_str());
}

// Where the user's page is, by the environment.
TEST(UserBookmarks, PathFollowsXdgDataHomeElseHome) {
  struct {
    const char* data;
    const char* home;
    const char* path;  // null: none
  } cases[] = {
      {"/d/data", "/home/u", "/d/data/tabiro/BOOKMARK.HTM"},
      {nullptr, "/home/u", "/home/u/.local/share/tabiro/BOOKMARK.HTM"},
      {"", "/home/u", "/home/u/.local/share/tabiro/BOOKMARK.HTM"},
      {"relative/data", "/home/u", "/home/u/.local/share/tabiro/BOOKMARK.HTM"},
      {nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "none");
    EnvVar data("XDG_DATA_HOME", c.data);
    EnvVar home("HOME", c.home);
    char out[kHostPathField];
    if (!c.path) {
      EXPECT_EQ(userBookmarkPath(out, sizeof out), -1);
      continue;
    }
    ASSERT_EQ(userBookmarkPath(out, sizeof out), 0);
    EXPECT_STREQ(out, c.path);
  }
}

// First use makes the private folder and file from the shipped page; a
// page the user has is never replaced.
TEST(UserBookmarks, MadeFromTheShippedPageOnFirstUse) {
  FreshBrowser state;
  ScratchDir dir;
  dir.write("BOOKMARK.HTM", "<H1>shipped</H1>\r\n");
  programDirIs(dir.path);
  EnvVar data("XDG_DATA_HOME", dir.at("data/deep").c_str());
  char path[kHostPathField];
  DataProblem why;
  ASSERT_EQ(prepareUserBookmarks(path, sizeof path, &why), 0);
  EXPECT_EQ(std::string(path), dir.at("data/deep/tabiro/BOOKMARK.HTM"));
  EXPECT_EQ(dir.read("data/deep/tabiro/BOOKMARK.HTM"), "<H1>shipped</H1>\r\n");
  struct stat st;
  ASSERT_EQ(stat(dir.at("data/deep/tabiro").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(path, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::string(bookmarkUrl()), std::string("file://") + path);

  dir.write("data/deep/tabiro/BOOKMARK.HTM", "mine");
  ASSERT_EQ(prepareUserBookmarks(path, sizeof path, &why), 0);
  EXPECT_EQ(dir.read("data/deep/tabiro/BOOKMARK.HTM"), "mine");
}

// Layouts planted in the data folder: each is refused before anything is
// opened through it, and the note names what is wrong and where.
TEST(UserBookmarks, APlantedLayoutIsRefusedWithWhatIsWrong) {
  FreshBrowser state;
  ScratchDir dir;
  programDirIs(dir.path);
  const std::string folder = dir.at("data/tabiro");
  auto privateFolder = [&] {
    dir.makeDir("data");
    dir.makeDir("data/tabiro");
  };
  auto page = folder + "/BOOKMARK.HTM";
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string note;  // UTF-8, the folder's path added after it
  } cases[] = {
      {"a folder open to others",
       [&] {
         privateFolder();
         chmod(folder.c_str(), 0777);
       },
       "データフォルダが他人にも開いています (0777): "},
      {"a folder its group may enter",
       [&] {
         privateFolder();
         chmod(folder.c_str(), 0710);
       },
       "データフォルダが他人にも開いています (0710): "},
      {"a folder that is a link",
       [&] {
         dir.makeDir("data");
         dir.makeDir("elsewhere");
         symlink(dir.at("elsewhere").c_str(), folder.c_str());
       },
       "データフォルダがシンボリックリンクです: "},
      {"a folder that is a file",
       [&] {
         dir.makeDir("data");
         dir.write("data/tabiro", "x");
       },
       "データフォルダがディレクトリではありません: "},
      {"a page that is a link",
       [&] {
         privateFolder();
         dir.write("target", "T");
         symlink(dir.at("target").c_str(), page.c_str());
       },
       "BOOKMARK.HTM がシンボリックリンクです: "},
      {"a page that is a link to nothing",
       [&] {
         privateFolder();
         symlink(dir.at("made-through-the-link").c_str(), page.c_str());
       },
       "BOOKMARK.HTM がシンボリックリンクです: "},
      {"a page that is a FIFO",
       [&] {
         privateFolder();
         mkfifo(page.c_str(), 0600);
       },
       "BOOKMARK.HTM が通常のファイルではありません: "},
      {"a page that is a folder",
       [&] {
         privateFolder();
         dir.makeDir("data/tabiro/BOOKMARK.HTM");
       },
       "BOOKMARK.HTM が通常のファイルではありません: "},
  };
  EnvVar data("XDG_DATA_HOME", dir.at("data").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.at("data"));
    std::filesystem::remove_all(dir.at("elsewhere"));
    c.plant();
    char path[kHostPathField];
    DataProblem why;
    EXPECT_EQ(prepareUserBookmarks(path, sizeof path, &why), -1);
    char note[kHostPathField * 2];
    dataProblemText(why, note, sizeof note);
    EXPECT_EQ(std::string(note), sjis(c.note.c_str()) + folder);
    EXPECT_EQ(addBookmark(messageDocument(kMessageEmpty), &why), -1);
    EXPECT_EQ(std::string(bookmarkUrl()), "file://" + dir.at("BOOKMARK.HTM"));
  }
  EXPECT_EQ(dir.read("target"), "T");
  EXPECT_FALSE(dir.exists("made-through-the-link"));
}

TEST(UserBookmarks, AFolderThatCannotBeMadeIsTheShippedPageToShowAndAFailureToAdd) {
  FreshBrowser state;
  ScratchDir dir;
  dir.write("file", "x");
  programDirIs(dir.path);
  EnvVar data("XDG_DATA_HOME", dir.at("file/below").c_str());
  DataProblem why;
  EXPECT_EQ(addBookmark(messageDocument(kMessageEmpty), &why), -1);
  EXPECT_EQ(why.folder, kFolderUnusable);
  EXPECT_EQ(why.error, ENOTDIR);
  EXPECT_EQ(std::string(bookmarkUrl()), "file://" + dir.at("BOOKMARK.HTM"));
}

}  // namespace
