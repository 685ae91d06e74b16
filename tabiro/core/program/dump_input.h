// The page a dump writes: what standard input holds ("-"), its links
// resolved against the current directory, or the page the start argument
// means, as the first screen would have it.
#pragma once

struct Document;
struct StartOptions;

// Null, said on standard error, when none could be had; a page that never
// came is a message document.
Document* pageFromStandardInput();
Document* pageFromStartUrl(const StartOptions* o);
