// The browser's side of the conversation with netgrab (its fields and
// statuses: protocol/netgrab_order.h): the order file and the request
// header file it names. The run is netgrab_run.h's, what it reports
// netgrab_reports.h's.
#pragma once

struct HistoryItem;

// The order for item (flags: the retrieval flags), the body to go to
// body. pin: the key trusted for the origin, loginScheme: the challenge's
// scheme for the login sent (each null: none). False when the order
// cannot be created or written whole.
bool writeFetchOrder(const HistoryItem* item, unsigned flags, const char* body,
                     const char* orderPath, const char* pin, const char* loginScheme);
