// The browser's side of moji's forms and edits files, for moji's tests:
// its own records share names with moji's, so they stay in a file of
// their own and only texts cross.
#pragma once
#include <string>

// What the browser reads from a forms file, one line per record:
//   refresh S URL / form ACTION METHOD ACCEPT-CHARSET /
//   control N FORM NAME=VALUE checked / option SELECTED VALUE
// or "(unread)".
std::string browserReadsForms(const std::string& forms);

// The browser's edits file after the user changed the forms file's
// controls: the first text control's value set to value, the first
// checkbox toggled and the first select's first option chosen.
std::string browserEditsAfterChanges(const std::string& forms, const std::string& value);
