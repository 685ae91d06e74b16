// Command FormField: the user picks a control of the page by its number
// and edits it on the bottom line, toggles it, chooses an option, resets
// its form or submits it. The page is then shown again with the new
// values, at the same place; a submission loads its answer
// (form_submission.h).
#pragma once

struct Screen;

void formFieldCommand(Screen* screen);
