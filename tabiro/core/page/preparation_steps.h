// The companions a preparation runs, one step each: the link extractor
// with its order, the converter on a marked page (with edits, the user's
// values) or on a text in its plain-text mode; how a step ended, and the
// page's note when one failed.
#pragma once

#include "platform/process.h"
#include "tabiro/texts.h"

struct Document;

// How one step of the preparation went.
struct StepOutcome {
  bool started;        // false: the program was not found or could not start
  ChildResult result;  // when started
  bool noRoom;         // it failed and the work disk has no room for its output
};

// The step ran and ended with status 0.
bool clean(const StepOutcome& s);
// After a step that ended with a status other than 0: noRoom when the
// work disk has less room than its output, at least as large as its
// input, takes (a full disk is said as such, not as a status).
void noteRoom(StepOutcome* s, const char* input);
// The link extractor's order; false when it could not be written whole.
bool writeSiftOrder(const Document* doc, const char* orderPath);
StepOutcome runSift(const char* orderPath);
// The converter on page. columns: the rendering's width; other than
// moji's own 79 it is asked for (/W), so a page on a narrow or a wide
// terminal fits it. With no edits the converter also writes the anchors
// (/A) and describes the forms (/F) against the page's URL (/B); with
// edits (/V) it shows the user's values, the anchors and forms staying
// the first run's.
StepOutcome runConverter(const Document* doc, const char* page, const char* edits, int columns);
// How the converter's plain-text mode went.
enum class TextConversion {
  kConverted,  // it wrote a rendering
  kAsItIs,     // the text is in the console's code already: nothing written
  kFailed,
};
// The converter in its plain-text mode on text (the document's body, or a
// prefix of it in the work directory), the body's declared set given.
TextConversion convertText(const Document* doc, const char* text);
// The page shows in place of its text the step that failed (a text of the
// table, a %s in it taking program) and how it ended, so a missing or
// killed converter is not a blank page. s null: the order file could not
// be written.
void notePreparationFailure(Document* doc, TabiroText step, const char* program,
                            const StepOutcome* s);
