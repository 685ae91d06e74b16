// A POST: the body file of the order sent byte for byte, its type, and
// what a redirect does to the method.
#pragma once
#include <curl/curl.h>

#include <cstdint>

#include "companions/netgrab/failure.h"
#include "companions/netgrab/order.h"

struct PostBody {
  int fd = -1;                    // the Request-Body file; -1: an empty body
  int64_t size = 0;
  curl_slist* headers = nullptr;  // the request's own lines plus the type
};

// Opens the order's body (a regular file) and makes the header list of the
// POST from base (which stays the caller's). 0, or -1 with the reason.
int openPostBody(const Order& order, const curl_slist* base, PostBody* post,
                 NetgrabMessage* why);
void closePostBody(PostBody* post);

// Makes the next perform of curl a POST of the whole body, from its start.
void setPostOptions(CURL* curl, PostBody* post);

// 307 and 308 repeat the request as it was; the other redirects turn a
// POST into a GET, as browsers do.
bool redirectKeepsMethod(long code);
