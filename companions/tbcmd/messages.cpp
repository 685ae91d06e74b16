// tbcmd's texts as the user reads them; see messages.h.
#include "companions/tbcmd/messages.h"

#include "platform/text_table.h"

namespace {

constexpr TextRow kRows[] = {
    {kSourceUnreadableText, "コピー元を読めません"},
    {kDestinationUnwritableText, "コピー先に書き込めません"},
    {kOntoItselfText, "ファイルをそれ自身にコピーすることはできません"},
    {kSyntaxText, "構文が違います"},
    {kNoShellText, "シェルを起動できません"},
    {kUsageText, "使い方"},
    {kUnknownOptionText, "知らないオプションです"},
};

}  // namespace

const char* tbcmdText(TbcmdText id) {
  static const HostTexts<kRows> texts;
  return texts(id);
}
