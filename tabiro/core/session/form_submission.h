// A form submitted: its pairs encoded (urlencoded or multipart), sent by
// GET or POST, and the answer loaded into the screen.
#pragma once

struct FormControl;
struct FormSet;
struct Screen;

// Builds the submission of form (submitter: the button pressed, or null)
// and loads its answer into the screen; false when nothing was sent
// (*note says why when there is more to say than that: a file that cannot
// be sent, a local file aimed at from a page of the network). The view is
// gone afterwards.
bool submitForm(Screen* screen, FormSet* set, int form, const FormControl* submitter,
                const char** note);
