// The program's own texts, in Shift_JIS. Messages are shown as
// "[" text "]" with a bell; the progress lines stand alone.
#pragma once

namespace tagsiftText {

// "TAGSIFT v0.2d  for MS-DOS/PC-Engine", then the two usage forms.
constexpr const char kVersion[] = "TAGSIFT v0.2d  for MS-DOS/PC-Engine\n\n";
constexpr const char kUsage[] = "\x8f\x91\x8e\xae\x81" "F TAGSIFT file base-url\n"
                                "       TAGSIFT @orderfile\n";
// "%s cannot be opened."
constexpr const char kOpenFailed[] =
    "%s \x82\xaa\x83I\x81[\x83v\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// "The following line in %s is not acceptable."
constexpr const char kBadLine[] =
    "%s \x93\xe0\x82\xcc\x88\xc8\x89\xba\x82\xcc\x8ds\x82\xaa\x95s\x93K\x93\x96\x82\xc5"
    "\x82\xb7\x81" "B";
// "Not enough memory."
constexpr const char kNoMemory[] =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// "Specify the file to analyse."
constexpr const char kNoTarget[] =
    "\x89\xf0\x90\xcd\x91\xce\x8f\xdb\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82"
    "\xbe\x82\xb3\x82\xa2\x81" "B";
// "%s cannot be read"
constexpr const char kCannotRead[] =
    "%s \x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
// "Output path %s is too long."
constexpr const char kPrefixTooLong[] =
    "\x8fo\x97\xcd\x90\xe6 %s \x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7\x81" "B";
// "Cannot write to %s."
constexpr const char kCannotWrite[] =
    "%s \x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// "[file to analyse] %s" / "[BaseURI] %s"
constexpr const char kProgress[] = "[\x89\xf0\x90\xcd\x91\xce\x8f\xdb] %s\n[BaseURI] %s\n";
// "[done]"
constexpr const char kDone[] = "[\x8a\xae\x97\xb9]\n";

}  // namespace tagsiftText
