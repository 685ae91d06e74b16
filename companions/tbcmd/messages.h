// tbcmd's texts on standard error, in Shift_JIS (written as UTF-8 in
// messages.cpp).
#pragma once

enum TbcmdText : int {
  kSourceUnreadableText,
  kDestinationUnwritableText,
  kOntoItselfText,
  kSyntaxText,
  kNoShellText,
  kUsageText,  // the word before the usage line
  kUnknownOptionText,  // before the switch named
  kTbcmdTextCount
};

const char* tbcmdText(TbcmdText id);
