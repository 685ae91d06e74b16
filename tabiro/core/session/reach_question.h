// The question before a link from a page of the network reaches a file of
// this machine (local_reach.h decides when it is asked).
#pragma once

struct HistoryItem;

// True when the link may be followed: free, or a yes to the question
// asked over the page with the URL in view. A refused one says so.
bool localReachAgreed(const HistoryItem* item);
