// TABIRO's texts as the user reads them; see texts.h.
#include "tabiro/texts.h"

#include <cerrno>
#include <cstring>

#include "platform/text_table.h"

namespace {

// Holds the program's wording in four tables and finds a text by its number. A row pairs a number
// with a Japanese text, and each of the four functions at the end serves one table through a
// HostTexts object of its own. Three return what the lookup gives; errorReasonText turns to the
// system's wording when its table has none. Many texts are printf formats, so the row and the code
// that fills it must agree on the number, order and types of the arguments.
constexpr TextRow kTexts[] = {
    {kUsageText,
     "TABIRO on KUMO v0.4j  for PC-98x1/PC-88VA\n\n"
     "書式： tabiro [オプション] [URL | パス | ホスト名]\n"
     "       tabiro -dump [-cols 桁数] [-nolist] [-T 型] [URL | パス | -]\n"
     "       tabiro -source [-T 型] [URL | パス | -]\n\n"
     "       開くもの\n"
     "         http://host.domain:port/path/name  URL (https:, ftp:, file: も)\n"
     "         /home/user/page.html  ./page.html  ファイルまたはディレクトリ\n"
     "         www.example.com                    ホスト名 (http:// で開く)\n"
     "         -                                  標準入力 (-dump と -source)\n\n"
     "       オプション\n"
     "         -dump        表示するとおりのページとリンク一覧を標準出力に書く\n"
     "         -source      受け取ったままの本文を標準出力に書く\n"
     "         -cols 桁数   -dump の桁数 (21 から 80、既定 80)\n"
     "         -nolist      -dump でリンク一覧を書かない\n"
     "         -T 型        ファイルや標準入力のメディアタイプ (標準入力の既定は\n"
     "                      text/html)\n"
     "         /C設定ファイル名  設定ファイルを指定 (-C も同じ)\n"
     "         /R応答ヘッダ名    URL のファイルを保存した応答として開く\n"
     "         --           これより後はオプションでなく開くもの\n"
     "         -h, --help   この説明    --version  版を表示\n"
     "       / で始まっても、あるファイルやディレクトリの名前はパスとして開く。\n\n"
     "       起動後[F1]または[?]キーで操作方法を表示\n"
     "       TABIRO と同じディレクトリに TABIRO.DEF/TBHELP.TXT/MYHOME.HTMが必要。\n\n"},
    {kCacheLoadFailedText, "[キャッシュプログラムをロードできません。]\a\n"},
    {kNoWorkDirectoryText, "[作業ディレクトリを作れません。]\a\n"},
    {kNoKeyboardText, "[このマシンにはキーボードがありません。]\a\n"},
    {kNoTerminalInputText, "[標準入力が端末ではありません。ページを書き出すには -dump を使ってください。]\n"},
    {kNoTerminalOutputText, "[標準出力が端末ではありません。ページを書き出すには -dump を使ってください。]\n"},
    {kUnknownOptionText, "tabiro: %s は知らないオプションです (tabiro --help で一覧を表示)\n"},
    {kOptionValueMissingText, "tabiro: %s の後に値を指定してください\n"},
    {kBadColumnsText, "tabiro: -cols には 21 から 80 の数を指定してください: %s\n"},
    {kEmptyUrlText, "tabiro: URL が空です (開くページの URL かファイルを指定してください)\n"},
    {kDumpFailedText, "tabiro: %s\n"},
    {kCannotDumpText, "tabiro: %s のデータはテキストとして書き出せません (%s)。-source で本文を書き出せます。\n"},
    {kStdinNameText, "標準入力"},
    {kStdinUnreadableText, "tabiro: 標準入力を読めません: %s\n"},
    {kDumpWriteFailedText, "tabiro: 標準出力に書けません: %s\n"},
    {kDumpLinksText, "リンク一覧\n"},
    {kDefinitionReportText, "[%s の %ld 行目に誤りがあります。:%s]\a\n"},
    {kUnknownTypeText, "不明"},
    {kMessageTypeText, "TABIROメッセージ"},
    {kHtmlTypeText, "HTML"},
    {kPlainTypeText, "TEXT"},
    {kTemplateTypeText, "デフォルト設定"},
    {kMessageTitleText, "TABIRO メッセージ"},
    {kHtmlFileFormatText, "HTMLファイル"},
    {kTextFileFormatText, "テキストファイル"},
    {kAnyFileFormatText, "(任意のファイル)"},
    {kPackedFileFormatText, "圧縮ファイル (受け取ったまま)"},
    {kUnpackedHtmlFormatText, "HTMLファイル (展開したもの)"},
    {kWrongNumberText, "番号が違います"},
    {kNoLinksText, "番号が違います (このページにはリンクがありません)"},
    {kLinksUpToText, "番号が違います (リンクは 0 から %ld まで)"},
    {kLinkTooLongText, "このリンクの URL は長すぎて開けません (%d バイトまで)"},
    {kBackToPageText, "この表示へ切り替えたキー(デフォルトは[X])でHTML表示に戻ります。\r\n"},
    {kSaveToDiskText, "[0] ディスクに保存\r\n"},
    {kChooseNumberText, "番号を選択して下さい。他のキー(履歴・移動関連など)も使えます。\n"},
    {kCannotSaveText, "このデータは保存できません。RETURNキーを押してください。"},
    {kDefaultMarkText, " (デフォルト)"},
    {kFormatPromptText, "ファイル形式>"},
    {kNamePromptText, "ファイル名>"},
    {kDirectoryTitleText, "%s の一覧"},
    {kParentDirectoryText, "上のディレクトリ"},
    {kNoAnchorText, "このページに #%s はありません"},
    {kBookmarkAddedText, "ブックマークに追加しました"},
    {kBookmarkFailedText, "ブックマークに追加できませんでした: %s"},
    {kBookmarkNotShownText, "自分のブックマークを開けません: %s"},
    {kDataFolderUnusableText, "データフォルダを使えません (%s): %s"},
    {kDataFolderNotDirectoryText, "データフォルダがディレクトリではありません: %s"},
    {kDataFolderSymlinkText, "データフォルダがシンボリックリンクです: %s"},
    {kDataFolderNotOwnedText, "データフォルダが他のユーザーのものです: %s"},
    {kDataFolderOpenText, "データフォルダが他人にも開いています (%04o): %s"},
    {kDataFileSymlinkText, "%s がシンボリックリンクです: %s"},
    {kDataFileNotRegularText, "%s が通常のファイルではありません: %s"},
    {kSearchPromptText, "検索>"},
    {kSearchFromTopText, "先頭から検索しました"},
    {kSearchFromBottomText, "末尾から検索しました"},
    {kNotFoundText, "見つかりません: "},
    {kEllipsisText, "…"},
    {kScreenNumberText, "画面 %d/%d"},
    {kNoMoreScreensText, "これ以上画面を開けません"},
    {kPageInfoHeadText, "[このページの情報]\r\n\r\n"},
    {kPageInfoUrlText, "URL        : "},
    {kPageInfoRealUrlText, "実際の URL : "},
    {kPageInfoTitleText, "タイトル   : "},
    {kPageInfoTypeText, "種類       : "},
    {kPageInfoCharsetText, "文字コード : "},
    {kPageInfoSizeText, "大きさ     : %lld バイト"},
    {kPageInfoScreenText, "画面       : %d/%d"},
    {kPageInfoUnknownText, "(不明)"},
    {kPageInfoFootText, "\r\n何かキーを押すとページに戻ります。"},
    {kBodyCutText, "取得の上限で途中までです。上限は設定315 (-m -r -T) で上げられます"},
    {kFileCutShortText, "表示中にファイルが短くなりました。残った部分を表示します"},
    {kPreparationFailedText, "このページを表示できません。\r\n\r\n失敗した段階: %s\r\n%s\r\n\r\n受け取ったHTMLはそのまま保存できます。\r\n"},
    {kStepSiftOrderText, "リンク抽出の指示ファイルを書く"},
    {kStepSiftText, "リンク抽出 (%s)"},
    {kStepConvertText, "HTMLからテキストへの変換 (%s)"},
    {kHowWriteFailedText, "作業ファイルを書けませんでした。ディスクがいっぱいかもしれません。"},
    {kHowNotStartedText, "プログラムが見つからないか、起動できませんでした。"},
    {kHowStatusText, "プログラムが終了コード %d で終わりました。\r\n入力を受け付けなかったか、出力を書けなかったかです。"},
    {kHowSignalText, "プログラムがシグナル %d で止められました。"},
    {kHowDiskFullText, "作業ディレクトリのディスクがいっぱいです (%s)。空きを作ってから読み込み直してください。"},
    {kCacheNotLoadedNoteText, "[キャッシュプログラムをロードできません。キャッシュなしで続けます]"},
    {kCacheStuckNoteText, "[キャッシュが応答しません。この回はキャッシュなしで続けます]"},
    {kCookieNoteText, "[クッキーを保存しません: %s]"},
    {kCutSaveText, "このページは取得の上限で途中までです。保存されるのは受け取った部分です。\r\n"},
    {kSaveFailedText, "保存できませんでした: %s\r\n"},
    {kOverwriteText, "%s は既にあります。\r\n上書きしますか? (Y/N)>"},
    {kPressReturnText, "RETURNキーを押してください。"},
    {kInterruptedText, "中断されました"},
    {kFormNumberPromptText, "フォーム番号>"},
    {kFieldPromptText, "{%d}>"},
    {kOptionPromptText, "選択肢の番号>"},
    {kListPartText, "%d-%d/%d ROLLUP/ROLLDOWN "},
    {kFileNamePromptText, "送るファイル>"},
    {kNoFormText, "このページにフォームはありません"},
    {kNoSuchControlText, "その番号の部品はありません"},
    {kCannotSubmitText, "フォームを送れません"},
    {kFileNotSentText, "送れません。%s: %s"},
    {kNotRegularFileText, "普通のファイルではありません"},
    {kRepostText, "フォームを再送信しますか? (y/N)"},
    {kRepostDeclinedText, "送り直しません。答えは残っていないので、もう一度押すとその先へ進みます"},
    {kOpenLocalText, "ローカルのファイルを開きますか? (y/N) %s"},
    {kLocalRefusedText, "ネットのページからはローカルのファイルを開けません"},
    {kUserPromptText, "%s のユーザー名>"},
    {kRealmPromptText, "%s「%s」のユーザー名>"},
    {kPasswordPromptText, "パスワード>"},
    {kLoginRefusedText, "ログインできませんでした。"},
    {kTrustCertificateText, "この証明書を今回だけ信用しますか? (y/N)"},
    {kCertificateText, "証明書を確認できません。"},
    {kFetchHostNotFoundText, "ホストが見つかりません。"},
    {kFetchRefusedText, "接続を拒否されました。"},
    {kFetchTimeoutText, "時間内に応答がありませんでした。"},
    {kFetchTlsText, "TLS の接続または証明書の確認に失敗しました。"},
    {kFetchTransferText, "転送に失敗しました。"},
    {kCommandFailedText, "\r\nコマンドが終了コード %d で終わりました。何かキーを押してください。"},
    {kFetchStoppedText, "取得を中止しました"},
    {kSchemeNotFetchedText, "%s: の URL は開けません"},
    {kNoEarlierPageText, "これより前のページはありません"},
    {kNoLaterPageText, "これより先のページはありません"},
    {kNoSearchYetText, "まだ検索していません (/ で検索)"},
    {kControlDisabledText, "この部品は使えません (disabled)"},
    {kControlReadOnlyText, "この部品は書き換えられません (readonly)"},
    {kScriptButtonText, "このボタンはスクリプト用で、何もしません"},
    {kViewerMissingText, " (%s がありません)"},
    {kViewerNotFoundText, "\r\n%s がこのマシンにありません。何かキーを押してください。"},
    {kSystemViewerText, " (mailcap)"},
    {kSystemViewerOutputText, " (mailcap、テキストで表示)"},
    {kPositionText, "行 %ld-%ld/%ld (%ld%%)"},
    {kShareText, "(%ld%%)"},
    {kHistoryListTitleText, "この画面の履歴"},
    {kHistoryListHeadText, "新しいものから。番号で選ぶとそのページへ移ります。← で元のページに戻ります。"},
    {kCurrentEntryText, "(今のページ)"},
    {kLinkListTitleText, "このページのリンク"},
    {kLinkListHeadText, "リンクは %ld 個。番号で選ぶとそのリンク先へ進みます。← で元のページに戻ります。"},
    {kLinkWithoutTextText, "(文字のないリンク)"},
    {kScreenListTitleText, "開いている画面"},
    {kScreenListHeadText, "番号で選ぶとその画面に切り替えます。← で元のページに戻ります。"},
    {kScreenLabelText, "画面 %d: "},
    {kCurrentScreenText, "(今の画面)"},
    {kNoLinksOnPageText, "このページにはリンクがありません"},
    {kNoSourceText, "このページには表示できるソースがありません"},
    {kListNotMadeText, "一覧を作れませんでした"},
    {kFetchFailurePageText, "%s\r\n\r\n%s\r\n%s\r\n"},
};

// By the host's error number: the failures a user meets with his files.
constexpr TextRow kErrorReasons[] = {
    {ENOENT, "ファイルまたはディレクトリがありません"},
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "操作が許可されていません"},
    {ENOSPC, "ディスクがいっぱいです"},
    {EDQUOT, "ディスクの割り当てを超えました"},
    {EROFS, "読み出し専用のファイルシステムです"},
    {EISDIR, "ディレクトリです"},
    {ENOTDIR, "ディレクトリではありません"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {EEXIST, "既に存在します"},
    {EIO, "入出力エラーです"},
};

// By message number; message 0 is the empty one.
constexpr TextRow kMessageDocuments[] = {
    {1, "メモリが足りません。"},
    {2, "ファイルが見つかりません。"},
    {3, "ファイル名が長すぎます。"},
    {4, "そのプロトコルには対応していません。"},
    {5, "NETGRABがエラーで終了しました。データは取得できませんでした。"},
    {6, "何らかのエラーです。"},
    {7, "作業ファイルにアクセスできませんでした。"},
    {8, "作業ディレクトリのディスクがいっぱいです。"},
};

// By error code; 1 to 3 are the reader's own outcomes and have none.
constexpr TextRow kDefinitionErrors[] = {
    {0, "正常"},
    {4, "文法エラー"},
    {5, "セクション名が間違っています"},
    {6, "セクションを指定して下さい"},
    {7, "ファイルがオープンできません"},
    {8, "このセクションにインスタンス名は指定できません"},
    {9, "メモリが足りません"},
    {10, "これ以上インスタンスは作れません"},
    {11, "メディアタイプ名を指定して下さい"},
    {12, "既に同じ名のインスタンスを定義済みです"},
};

}  // namespace

// The text comes back unformatted, and the caller supplies the arguments in the order the row has
// them. kPositionText takes four long values: 1, 20, 80 and 25 give "行 1-20/80 (25%)", the doubled
// percent sign printing as one. kListPartText looks alike but takes int, so the two are not
// interchangeable. kDataFolderOpenText wants the octal mode before the path, while
// kDataFolderUnusableText takes two strings. Changing a conversion in a row means changing each
// place that formats it. Limits written out in the wording, such as 21 to 80 columns, stand in
// both kUsageText and kBadColumnsText and have to be changed together.
const char* tabiroText(TabiroText id) {
  // Built on the first call and kept until the program ends, so later calls share one object. The
  // table is a template argument, which is why it has to be constexpr: each table makes a type of
  // its own, and the four functions share no state.
  static const HostTexts<kTexts> texts;
  // The lookup goes by the number in the row, not by the row's place, so a new text needs a row
  // with its own id as well as the id itself.
  return texts(id);
}

// These are whole sentences without conversions or a line end, so a caller that prints one adds
// what should follow it. startUp passes one straight to its failure output when there is no memory
// for the start URL.
const char* messageDocumentText(int number) {
  // Separate from the object in tabiroText, because message numbers and TabiroText ids are
  // independent: the same number may stand for a different text in each table.
  static const HostTexts<kMessageDocuments> texts;
  // The rows start at 1, so number 1 is the first row and 0 has none; that is how message 0 comes
  // to be the empty one.
  return texts(number);
}

// The result can be put into a message such as kSaveFailedText, whose %s takes the reason. The
// caller passes a saved error number rather than relying on errno here, since calls made in
// between may change errno. Zero is no failure and has no row, so it would get the system's
// wording for success; the save code passes EIO instead when it finds no reason.
const char* errorReasonText(int error) {
  // The rows use the names from cerrno, not figures, because the values behind some of them differ
  // between systems.
  static const HostTexts<kErrorReasons> texts;
  // An error without a row gives an empty text, not null, so the first byte can be read without a
  // null test.
  const char* text = texts(error);
  // ENOSPC has a row and gives "ディスクがいっぱいです"; EINVAL has none and gets strerror's text, in the
  // language of the C locale in force. That string belongs to the library and a later strerror
  // call may overwrite it, so a caller that keeps the reason has to copy it. A row added with an
  // empty text would also end up here.
  return *text ? text : strerror(error);
}

const char* definitionErrorText(int code) {
  // The codes jump from 0 to 4, so a row's place says nothing about its code: code 4 is the second
  // row.
  static const HostTexts<kDefinitionErrors> texts;
  // Codes 1 to 3 find no row and come back empty, with no fallback as in errorReasonText. A new
  // error code needs its row here, or the report ends after the colon with no reason.
  return texts(code);
}
