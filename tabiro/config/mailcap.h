// The system's viewers: the entries of the mailcap files (RFC 1524) that
// apply to a media type, offered when the definition file names none
// that can run. Reading only: the commands are expanded and run by the
// viewer's menu.
#pragma once
#include <cstddef>

// An entry's command of more than this is left out rather than cut, since
// a cut command is another command. Real entries are far shorter.
enum { kMailcapCommandField = 1024, kMailcapDescriptionField = 128 };

struct MailcapEntry {
  char command[kMailcapCommandField];  // the view command as written (%s and the like in it)
  char test[kMailcapCommandField];     // test=: the entry applies when it exits 0; "" for none
  char description[kMailcapDescriptionField];  // description=, "" for none
  bool copiousOutput;                  // the command writes text to page
};

// One logical line (continuations joined, no line end) of a mailcap
// file. True when it is an entry (not a comment, a type and a command)
// whose type matches type: the bare type, letters in any case, or the
// entry's "major/*" or bare "major" for every subtype.
bool readMailcapLine(const char* line, const char* type, MailcapEntry* out);

// The mailcap files in the order they are searched: MAILCAPS (a list
// separated by ":"), else ~/.mailcap and then /etc/mailcap. Calls each(path)
// for each; stops when it returns false.
void forEachMailcapFile(bool (*each)(void* context, const char* path), void* context);

// The entries for type, in file order, at most max of them; tests are not
// run here. The number found.
int findMailcapEntries(const char* type, MailcapEntry* out, int max);
