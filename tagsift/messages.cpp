// TAGSIFT's texts as the user reads them; see messages.h.
#include "tagsift/messages.h"

#include "platform/text_table.h"

namespace {

// The %s places must agree in number and order with the arguments run.cpp passes: the progress
// text takes the target first, then the base.
constexpr TextRow kRows[] = {
    {kVersionText, "TAGSIFT v0.2d  for MS-DOS/PC-Engine\n\n"},
    {kUsageText,
     "書式： TAGSIFT file base-url\n"
     "       TAGSIFT @orderfile\n"},
    {kOpenFailedText, "%s がオープンできません。"},
    {kBadLineText, "%s 内の以下の行が不適当です。"},
    {kNoMemoryText, "メモリが足りません。"},
    {kNoTargetText, "解析対象を指定してください。"},
    {kCannotReadText, "%s が読み込めません"},
    {kPrefixTooLongText, "出力先 %s が長すぎます。"},
    {kCannotWriteText, "%s に書き込めません。"},
    {kProgressText, "[解析対象] %s\n[BaseURI] %s\n"},
    {kDoneText, "[完了]\n"},
    {kUnknownOptionText, "%s は知らないオプションです。"},
    {kUserInfoMarkText, "…"},
};

}  // namespace

const char* tagsiftText(TagsiftText id) {
  // One table, set up once, serves each call.
  static const HostTexts<kRows> texts;
  return texts(id);
}
