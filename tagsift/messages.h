// The program's own texts, in Shift_JIS (written as UTF-8 in
// messages.cpp). Messages are shown as "[" text "]" with a bell; the
// progress lines stand alone.
#pragma once

enum TagsiftText : int {
  kVersionText,        // the banner above the usage
  kUsageText,          // the two usage forms
  kOpenFailedText,     // %s: the definition file
  kBadLineText,        // %s: the definition file
  kNoMemoryText,
  kNoTargetText,
  kCannotReadText,     // %s: the file to analyse
  kPrefixTooLongText,  // %s: the output prefix
  kCannotWriteText,    // %s: the output file
  kProgressText,       // %s %s: the file to analyse, the base URL
  kDoneText,
  kUnknownOptionText,  // %s: an option the command line does not take
  kUserInfoMarkText,   // stands for a shown URL's user name and password
  kTagsiftTextCount
};

const char* tagsiftText(TagsiftText id);
