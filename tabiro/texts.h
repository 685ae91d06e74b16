// The browser's own texts, in Shift_JIS (written as UTF-8 in texts.cpp).
// Below every folder of the browser, so each of them can print its texts.
#pragma once

enum TabiroText : int {
  kUsageText,            // the banner and the usage, for a bad command line
  kCacheLoadFailedText,  // start-up failures, each a whole line with a bell
  kNoWorkDirectoryText,
  kNoKeyboardText,
  kNoTerminalInputText,   // no -dump, and standard input or output is no terminal
  kNoTerminalOutputText,
  kUnknownOptionText,     // %s: the option; the command line's mistakes
  kOptionValueMissingText,  // %s: the option that takes one
  kBadColumnsText,          // %s: what -cols was given
  kEmptyUrlText,            // the URL argument is empty
  kDumpFailedText,        // %s: why no page came (the message, one line a row)
  kCannotDumpText,        // %s the URL, %s the media type: data that is no text
  kStdinNameText,
  kStdinUnreadableText,   // %s: the host's reason
  kDumpWriteFailedText,   // %s: the host's reason
  kDumpLinksText,         // the heading of the link list after the page
  kDefinitionReportText,  // %s %ld %s: the file, the line, the error's message
  kUnknownTypeText,       // the built-in media types' display names
  kMessageTypeText,
  kHtmlTypeText,
  kPlainTypeText,
  kTemplateTypeText,      // the display name of the [mediatype default] template
  kMessageTitleText,      // the title of every message document
  kHtmlFileFormatText,    // the save formats
  kTextFileFormatText,
  kAnyFileFormatText,
  kPackedFileFormatText,    // a document read unpacked: the bytes as they came
  kUnpackedHtmlFormatText,  // ... and its page unpacked
  kWrongNumberText,       // the pager's and the menu's lines and prompts
  kNoLinksText,           // a link number typed on a page without links
  kLinksUpToText,         // %ld: the last link number of the page
  kLinkTooLongText,       // %d: the longest URL a link may have
  kBackToPageText,
  kSaveToDiskText,
  kChooseNumberText,
  kCannotSaveText,
  kDefaultMarkText,
  kFormatPromptText,
  kNamePromptText,
  kDirectoryTitleText,   // %s: a local directory's path; its generated listing page
  kParentDirectoryText,
  kNoAnchorText,         // %s: a fragment the page has no anchor for (bottom line)
  kBookmarkAddedText,    // the bottom line after AddBookmark
  kBookmarkFailedText,   // %s: why the bookmark was not added
  kBookmarkNotShownText,  // %s: why the shipped bookmark page is shown in place of the user's
  kDataFolderUnusableText,  // what is wrong with the data folder; %s its path last
  kDataFolderNotDirectoryText,
  kDataFolderSymlinkText,
  kDataFolderNotOwnedText,
  kDataFolderOpenText,      // %04o: its mode
  kDataFileSymlinkText,     // %s the file's name, %s the folder
  kDataFileNotRegularText,
  kSearchPromptText,      // searching the page, on the bottom line
  kSearchFromTopText,
  kSearchFromBottomText,
  kNotFoundText,          // followed by the text searched for
  kEllipsisText,          // stands for the middle of a text cut to fit
  kScreenNumberText,      // %d/%d: the screen on display among the open ones
  kNoMoreScreensText,
  kPageInfoHeadText,      // the page information page
  kPageInfoUrlText,
  kPageInfoRealUrlText,
  kPageInfoTitleText,
  kPageInfoTypeText,
  kPageInfoCharsetText,
  kPageInfoSizeText,      // %lld: bytes
  kPageInfoScreenText,    // %d/%d
  kPageInfoUnknownText,
  kPageInfoFootText,
  kBodyCutText,          // the bottom line over a page whose body a fetch limit cut
  kFileCutShortText,     // the bottom line: the file shown was cut shorter meanwhile
  kCutSaveText,          // the save dialog of such a page
  kCacheNotLoadedNoteText,  // the bottom line: the cache program did not load
  kCacheStuckNoteText,      // the bottom line: the cache stopped answering
  kCookieNoteText,          // the bottom line: %s why the fetch program left the cookie jar out
  kPreparationFailedText,  // %s the step, %s how it ended: an HTML page that could not be laid out
  kStepSiftOrderText,      // the steps of the preparation; %s the program
  kStepSiftText,
  kStepConvertText,
  kHowWriteFailedText,     // how a step ended
  kHowNotStartedText,
  kHowStatusText,          // %d the exit status
  kHowSignalText,          // %d the signal
  kHowDiskFullText,        // %s the work directory: the step's output found no room
  kSaveFailedText,       // %s: why the file was not saved
  kOverwriteText,        // %s: the file name that is there already
  kPressReturnText,
  kInterruptedText,      // the reason of a copy CTRL+C ended
  kFormNumberPromptText,  // the form commands' bottom-line prompts and notes
  kFieldPromptText,
  kOptionPromptText,
  kListPartText,         // %d-%d the entries shown, %d of how many; before a list's prompt
  kFileNamePromptText,
  kNoFormText,
  kNoSuchControlText,
  kCannotSubmitText,
  kFileNotSentText,      // %s why a file the user named cannot be sent, %s that file
  kNotRegularFileText,   // the why for a FIFO, a device or a socket
  kRepostText,
  kRepostDeclinedText,  // Back to a POST refused, and no answer kept to show
  kOpenLocalText,  // %s: the URL; a link from a page of the network to this machine's files
  kLocalRefusedText,  // a refresh or a form of such a page that names one
  kUserPromptText,   // %s: the host that asks for a login without naming a realm
  kRealmPromptText,  // %s %s: the host that asks for a login, and its realm
  kPasswordPromptText,
  kLoginRefusedText,  // before the user-name prompt when a login was turned down
  kTrustCertificateText,
  kCertificateText,  // the trust question's reason when the fetch program gave none
  kFetchHostNotFoundText,  // a fetch the fetch program could not make, by its exit status
  kFetchRefusedText,
  kFetchTimeoutText,
  kFetchTlsText,
  kFetchTransferText,
  kFetchFailurePageText,   // %s the status's text, %s the URL, %s the program's reason
  kFetchStoppedText,       // CTRL+C stopped a fetch: the note over the page kept
  kSchemeNotFetchedText,   // %s: the scheme of a URL retrieval never reads (bottom line)
  kNoEarlierPageText,      // the bottom line for a key that cannot act
  kNoLaterPageText,
  kNoSearchYetText,
  kControlDisabledText,
  kControlReadOnlyText,
  kScriptButtonText,
  kHistoryListTitleText,   // the list pages over a screen's page
  kHistoryListHeadText,
  kCurrentEntryText,
  kLinkListTitleText,
  kLinkListHeadText,       // %ld: the page's links
  kLinkWithoutTextText,
  kScreenListTitleText,
  kScreenListHeadText,
  kScreenLabelText,        // %d: the screen's place among the open ones
  kCurrentScreenText,
  kNoLinksOnPageText,      // the bottom line for a list or a source that cannot be made
  kNoSourceText,
  kListNotMadeText,
  kCommandFailedText,      // %d: the status a viewer's or the shell's command ended with
  kViewerMissingText,      // %s: the program of a viewer of the menu that this machine lacks
  kViewerNotFoundText,     // %s: the same, chosen
  kSystemViewerText,       // after the label of a mailcap entry
  kSystemViewerOutputText, // the same for one whose output is shown as a text
  kPositionText,           // %ld %ld %ld %ld: the rows on the screen, of all, and the share of the text above the last
  kShareText,              // %ld: the same share where the rows are not counted (a very large text)
  kTabiroTextCount
};

const char* tabiroText(TabiroText id);

// The text of message document number (fixed_pages.h); "" for none.
const char* messageDocumentText(int number);

// Why a file operation failed, for the user: the text of the host's error
// number (errno) from the table, else the host's own words for it.
const char* errorReasonText(int error);

// The message of a definition-file error code (definition_file.h); "" for
// the codes that have none.
const char* definitionErrorText(int code);
