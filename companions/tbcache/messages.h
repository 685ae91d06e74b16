// tbcache's reasons on standard error, in Shift_JIS (written as UTF-8 in
// messages.cpp).
#pragma once

enum TbcacheText : int {
  kBadOptionText,
  kAlreadyText,
  kNoDirText,
  kDirTooLongText,
  kDirUnusableText,
  kDirBusyText,
  kNoSocketText,
  kNoForkText,
  kTbcacheTextCount
};

const char* tbcacheText(TbcacheText id);
