// The fixed names of the files the programs exchange in the work
// directory, each put after the work prefix. Every run has its own
// private work directory, so a fixed name never meets another run's file.
#pragma once

#include "platform/limits.h"

// The order of the fetch program, and later of the link extractor: one
// child runs at a time.
inline constexpr char kOrderName[] = "__ORDER_";
// The request header lines the fetch program sends.
inline constexpr char kRequestName[] = "__REQ___.HED";
// A form's body the fetch program sends by POST, byte for byte.
inline constexpr char kPostBodyName[] = "__POST__";
// The fetch program's session cookies, kept for the run only.
inline constexpr char kSessionCookiesName[] = "__COOK__";
// The fetch program's one-line reason when it could not fetch.
inline constexpr char kFetchReasonName[] = "__ERR___";
// The fetch program's one-line note when it fetched without the cookie
// jar, which it could not use.
inline constexpr char kFetchNoteName[] = "__NOTE__";
// The certificate the fetch program refused, described for the user.
inline constexpr char kCertificateName[] = "__CERT__";
// The fetch program's response: status line and headers.
inline constexpr char kResponseName[] = "__RES___";
// The link extractor's outputs: the page with its link marks, and the
// link list, one line per mark.
inline constexpr char kMarkedPageName[] = "__HTML__.HTM";
inline constexpr char kLinkListName[] = "__LINK__";
// Asked for beside the link list: each link's fragment, a line per link.
inline constexpr char kFragmentListName[] = "__FRAG__";
// The HTML converter's text rendering, written beside the marked page,
// its anchors file beside it (the row of each element id and name) and
// its forms file (the forms and their numbered controls).
inline constexpr char kRenderingName[] = "__HTML__.TXT";
inline constexpr char kAnchorsName[] = "__ANCH__";
inline constexpr char kFormsName[] = "__FORM__";
// Asked for beside the rendering: how its text is shown on screen (the
// runs of links, headings, emphasis, code and fields, by row and column).
inline constexpr char kAttributesName[] = "__ATTR__";
// With the anchors or forms file, the name of the character set the converter read
// the page in, one line.
inline constexpr char kPageCharsetName[] = "__CSET__";
// The converter's plain-text mode writes a text that is not in its output
// code (Shift_JIS, or UTF-8 under /O2), converted, beside it; a text in
// that code already is paged as it is, and the converter says so by its
// exit status (kTextInOutputCode, protocol/moji_options.h), writing
// nothing.
inline constexpr char kTextRenderingName[] = "__TEXT__.TXT";

// The page's URL for the converter when it is too long for an argument
// (its /U option), one line.
inline constexpr char kBaseUrlName[] = "__BASE__";

// What a viewer of the system's (a mailcap entry of copious output)
// wrote, shown as a text page: one file per run of it, numbered, so that
// a history entry of an earlier one still finds its own.
inline constexpr char kViewerOutputFormat[] = "__VW%03d.TXT";
inline constexpr char kViewerOutputWidest[] = "__VW999.TXT";
inline constexpr int kViewerOutputCount = 1000;

// They are DOS 8.3 names, and the work prefix leaves room for one in a
// path field, so a work path is never cut short.
inline constexpr int kWorkNameMax = 12;
constexpr bool isWorkName(const char* name) {
  int n = 0;
  while (name[n]) ++n;
  return n <= kWorkNameMax;
}
static_assert(isWorkName(kOrderName) && isWorkName(kRequestName) && isWorkName(kResponseName) &&
              isWorkName(kPostBodyName) && isWorkName(kSessionCookiesName) &&
              isWorkName(kFetchReasonName) && isWorkName(kFetchNoteName) &&
              isWorkName(kCertificateName) &&
              isWorkName(kMarkedPageName) && isWorkName(kLinkListName) &&
              isWorkName(kFragmentListName) && isWorkName(kRenderingName) && isWorkName(kAnchorsName) && isWorkName(kFormsName) &&
              isWorkName(kAttributesName) &&
              isWorkName(kPageCharsetName) && isWorkName(kBaseUrlName) && isWorkName(kViewerOutputWidest));
static_assert(kWorkPrefixMax + kWorkNameMax <= kPathMax, "lift the path field with the prefix");
