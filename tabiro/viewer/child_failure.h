// A command the user ran (an external viewer, the shell) that ended with
// a failure status is told under what it printed.
#pragma once

// Its exit status and a wait for any key, so the redraw after it does not
// wipe its own words.
void tellChildFailure(int status);
