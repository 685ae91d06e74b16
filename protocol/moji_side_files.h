// The files moji writes beside its rendering when the options ask (their
// names: platform/work_names.h), and the edits file the browser gives it
// with /V: their line formats, defined once for the writer and the reader
// of each. Every file is plain ASCII with LF line ends (the edits file may
// have CR LF): each field is percent-encoded (every byte outside 21h-7Eh,
// and '%' itself, is %XX with two upper-case hex digits), so any byte of a
// page survives one line and no reader, Shift_JIS-aware or not, can split
// a character.
//
// Anchors (__ANCH__, option /A): one line per element id and per <a name>,
// in page order:
//     ROW NAME
// ROW is the 0-based line of the rendering (line 0 is its first line, the
// title line when there is one) where the element's content starts; NAME
// is the attribute's value in the page's own bytes, its character
// references decoded as the link extractor decodes a link's fragment (a
// character the page's set cannot hold is '?'). An element whose id and
// name agree gives one line; when a name is given twice, the first line
// is the one that counts.
//
// Forms (__FORM__, option /F): the page's refresh, forms and controls, in
// page order. Names, values, labels and accept-charset are UTF-8, so the
// browser re-encodes names and values for the form's accept-charset or
// the page's charset. Each URL is in the page's own bytes, as the link
// extractor writes the same href (references decoded, blanks trimmed,
// control bytes percent-encoded), resolved against the page's <base href>,
// else the page's URL given by /B, else the extractor's built-in base; an
// empty or missing action is the page's URL itself.
//     refresh S url=URL
//     form F action=URL method=get|post|dialog enctype=TYPE accept-charset=TEXT charset=NAME
//     control N form=F type=TYPE name=TEXT value=TEXT checked=0|1 disabled=0|1 readonly=0|1 multiple=0|1
//     option N index=I value=TEXT label=TEXT selected=0|1
// The refresh line, first, is there when a <meta http-equiv=refresh>
// names a URL: S is its delay in seconds. F counts forms from 0; a control
// outside every form has form=-. N is the control's number, shown as {N}
// in front of it; a hidden field has N of -. charset is the page's
// character set (an iconv name). Each option line follows its select's
// control line. The values are those the page gives (the defaults), also
// when edits were applied.
//
// Charset (__CSET__, with /A or /F): one line, the character set the page
// was read in (an iconv name, as the forms file's charset), whether the
// page declared it, began with a byte order mark or was recognised by its
// bytes. The browser has no other way to learn it when the server's
// Content-Type named none.
//
// Attributes (__ATTR__, option /S): how the rendering's text is shown, one
// run a line, by row and then by column, an outer run before a run inside it:
//     ROW FROM TO KIND [NUMBER]
// ROW is the 0-based line of the rendering; FROM and TO are display columns
// of that line, TO one past the run's last, counted as the rendering is
// laid out: a byte a column in Shift_JIS (and in EUC-JP, which keeps its
// layout), the display width under /O2 (ambiguous characters as /M says).
// KIND is a word of kAttributeKindNames; a link's run is its mark and its
// text, NUMBER the mark's number (#N> or [N]). Runs nest (a strong word in
// a link gives a link run and a strong one) and never cross a line end: a
// run the layout carried over one is a run on each row. The rendering's
// text is the same with /S as without.
//
// Edits (the file of /V): what the user changed, one control a line, the
// last line for a control counting:
//     N value=TEXT        text, password and textarea controls (UTF-8)
//     N checked=0|1       checkbox and radio (a radio's group is the writer's care)
//     N selected=I,J,...  select: the chosen options' indexes, none for no option
// Blank lines and CR before LF are allowed.
#pragma once

// A byte that stands as it is in a field; every other is %XX.
constexpr bool sideFieldByteKept(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

// The first word of each line of the forms file.
inline constexpr char kFormsRefreshLine[] = "refresh";
inline constexpr char kFormsFormLine[] = "form";
inline constexpr char kFormsControlLine[] = "control";
inline constexpr char kFormsOptionLine[] = "option";
// The keys of its "key=value" fields.
inline constexpr char kFormsUrlKey[] = "url";
inline constexpr char kFormsActionKey[] = "action";
inline constexpr char kFormsMethodKey[] = "method";
inline constexpr char kFormsEnctypeKey[] = "enctype";
inline constexpr char kFormsAcceptCharsetKey[] = "accept-charset";
inline constexpr char kFormsCharsetKey[] = "charset";
inline constexpr char kFormsFormKey[] = "form";
inline constexpr char kFormsTypeKey[] = "type";
inline constexpr char kFormsNameKey[] = "name";
inline constexpr char kFormsValueKey[] = "value";
inline constexpr char kFormsCheckedKey[] = "checked";
inline constexpr char kFormsDisabledKey[] = "disabled";
inline constexpr char kFormsReadonlyKey[] = "readonly";
inline constexpr char kFormsMultipleKey[] = "multiple";
inline constexpr char kFormsIndexKey[] = "index";
inline constexpr char kFormsLabelKey[] = "label";
inline constexpr char kFormsSelectedKey[] = "selected";
// The number of a hidden control, and the form of a control outside every form.
inline constexpr char kFormsNoNumber[] = "-";

// The kinds of the attributes file, in the order of their names.
enum AttributeKind : unsigned char {
  kAttrLink,     // a link: its mark and text
  kAttrHeading,  // h1 to h6
  kAttrStrong,   // strong, b
  kAttrEm,       // em, i
  kAttrCode,     // code, kbd, samp, tt, pre
  kAttrField,    // a form control, {N} and its brackets
  kAttrDeleted,  // del, s, strike
  kAttrMore,     // the mark at the end of a preformatted row cut at the edge
  kAttrKindCount
};
inline constexpr const char* kAttributeKindNames[kAttrKindCount] = {
    "link", "heading", "strong", "em", "code", "field", "del", "more"};

// The keys of the edits file.
inline constexpr char kEditValueKey[] = "value";
inline constexpr char kEditCheckedKey[] = "checked";
inline constexpr char kEditSelectedKey[] = "selected";
