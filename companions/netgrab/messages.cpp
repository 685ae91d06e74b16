// Message texts live here in UTF-8 so they can be read; they are turned
// into Shift_JIS when printed, as every text of the system is.
#include "companions/netgrab/messages.h"

#include "platform/text_table.h"
#include "platform/textstream.h"

namespace {

struct Row {
  NetgrabMessage message;
  const char* text;
};

// Rows are found by their message value, not by position, so their order is free; a message added
// to the enum needs a row here, or it prints as "?".
const Row kTexts[] = {
    {kMsgUsage, "使い方が違います"},
    {kMsgBadOption, "オプションが違います"},
    {kMsgNoOrderArgument, "オーダーファイル (@ファイル名) の指定がありません"},
    {kMsgOrderUnreadable, "オーダーファイルを読めません"},
    {kMsgOrderSyntax, "オーダーファイルの書式が違います"},
    {kMsgOrderMissingField, "オーダーファイルに必要な項目がありません"},
    {kMsgBadProxyPort, "Proxy-Port の値が違います"},
    {kMsgRequestHeaderUnreadable, "リクエストヘッダファイルを読めません"},
    {kMsgBadRequestHeaderLine, "リクエストヘッダの行が正しくありません"},
    {kMsgBadUrl, "URL が正しくありません"},
    {kMsgUnsupportedScheme, "そのプロトコルには対応していません"},
    {kMsgFtpNeedsProxy, "ftp はプロキシ経由でのみ取得できます"},
    {kMsgHostNotFound, "ホストが見つかりません"},
    {kMsgRefused, "接続できません"},
    {kMsgTimeout, "時間切れです"},
    {kMsgTls, "TLS の接続または証明書の確認に失敗しました"},
    {kMsgTooManyRedirects, "リダイレクトが多すぎます"},
    {kMsgRedirectNotFollowed, "対応していない転送先にはリダイレクトしません"},
    {kMsgBadMethod, "Request-Method の値が違います (GET か POST)"},
    {kMsgBodyWithoutPost, "Request-Body と Request-Content-Type は POST にだけ使えます"},
    {kMsgBadPinnedKey, "Pinned-Key の値が違います (sha256//BASE64)"},
    {kMsgBadLoginScheme, "Login-Scheme の値が違います (Basic か Digest)"},
    {kMsgRequestBodyUnreadable, "リクエスト本文ファイルを読めません"},
    {kMsgCookieJar, "クッキーファイルを読み書きできません"},
    {kMsgCookieJarWrite, "クッキーファイルに書き込めません (このページのクッキーは残りません)"},
    {kMsgCookieDirectory, "クッキーファイルのディレクトリは本人だけが使えるもの (0700) でなければなりません"},
    {kMsgNoCredentials, "標準入力から「ユーザー名:パスワード」の行を読めません"},
    {kMsgCertificateWrite, "証明書ファイルに書き込めません"},
    {kMsgBodyCut, "本文が上限を超えたので切り詰めました"},
    {kMsgRatioCut, "展開後の本文が圧縮された大きさに比べて大きすぎるので打ち切りました"},
    {kMsgTimeCut, "転送が時間の上限に達したので本文を打ち切りました"},
    {kMsgBodyWrite, "本文ファイルに書き込めません"},
    {kMsgHeaderWrite, "レスポンスヘッダファイルに書き込めません"},
    {kMsgDiskFull, "ディスクがいっぱいで書き込めません"},
    {kMsgNoMemory, "メモリが足りません"},
    {kMsgHeaderTooLong, "サーバーの応答ヘッダの行が長すぎます"},
    {kMsgTransfer, "転送に失敗しました"},
};

}  // namespace

// Walks the table to the first match. The fallback means the result is never null, so writeMessage
// can convert it without a check.
const char* messageText(NetgrabMessage message) {
  for (const Row& row : kTexts)
    if (row.message == message) return row.text;
  return "?";
}

namespace {

// The detail and its colon appear only when it is neither null nor empty: kMsgBadOption with "-A:
// (none)" gives "netgrab: オプションが違います: -A: (none)", and with null just "netgrab: オプションが違います".
void writeMessage(TextStream* s, NetgrabMessage message, const char* detail) {
  // Holds the converted message alone; the detail, which may be a long path, does not pass through
  // it.
  char text[256];
  utf8ToHostText(messageText(message), text, sizeof text);
  if (detail && *detail)
    textPrintf(s, "netgrab: %s: %s\n", text, detail);
  else
    textPrintf(s, "netgrab: %s\n", text);
}

}  // namespace

void reportMessage(NetgrabMessage message, const char* detail) {
  writeMessage(textStderr(), message, detail);
  // A resident run goes on after a failed order, so the line is pushed out now instead of waiting
  // for the program to end.
  textFlush(textStderr());
}

int writeReasonFile(const char* path, NetgrabMessage message, const char* detail) {
  // Mode "w" drops what an earlier order left at this path, so the file holds one reason at a
  // time.
  TextStream* s = textOpen(path, "w");
  if (!s) return -1;
  writeMessage(s, message, detail);
  // writeMessage returns nothing, so once the file is open the result of the close is the only
  // failure the caller can learn of.
  return textClose(s);
}
