// The lists beside an HTML page's rendering that the link-number entry
// reads: each link's fragment, a line per link (the link list itself keeps
// none).
#pragma once

struct Page;

// The fragment of link n (line n of the list, from 0), without its "#": a
// host string, or null when the link has none, the list is missing or
// memory runs out.
char* linkFragment(const Page& page, long n);
