// tbcache's texts as the user reads them; see messages.h.
#include "companions/tbcache/messages.h"

#include "platform/text_table.h"

namespace {

// One row for each id before kTbcacheTextCount; a new id needs its text here too.
constexpr TextRow kRows[] = {
    {kBadOptionText, "オプションが違います"},
    {kAlreadyText, "既に常駐しています"},
    {kNoDirText, "キャッシュディレクトリを決められません"},
    {kDirTooLongText, "キャッシュディレクトリ名が長すぎます"},
    {kDirUnusableText, "キャッシュディレクトリを使えません"},
    {kDirBusyText, "キャッシュディレクトリは別の tbcache が使っています"},
    {kNoSocketText, "ソケットを作れません"},
    {kNoForkText, "常駐できません"},
};

}  // namespace

// The table is built on the first call and serves all later ones.
const char* tbcacheText(TbcacheText id) {
  static const HostTexts<kRows> texts;
  return texts(id);
}
