// A page fetched by the fetch program: the order written, netgrab run,
// again after each login or key the user gives, and the response read.
#pragma once

struct Document;
struct HistoryItem;

// Never null: the page, a message document on any failure, or
// fetchStoppedDocument when the user stopped the fetch.
Document* fetchByProgram(const HistoryItem* item, unsigned flags);
