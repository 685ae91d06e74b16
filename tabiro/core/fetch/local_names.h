// The local file names that file: and ngres: URLs stand for, in the
// host's path flavour. Pure functions over the URL text.
#pragma once

// The file a "file:///..." URL names into out (kHostPathField bytes): the
// path without query and fragment, its escapes decoded. 0, or the message
// number of the failure: 3 when the name does not fit, 2 when the URL has
// no absolute path.
int localFileName(const char* url, char* out);

// Body and response header paths of "ngres:///BODY?HEADER" into two
// kPathField-byte fields. 0, or 2 when there is no "?", 3 when either is
// over kPathMax characters. Separators stay as they stand.
int savedResponsePaths(const char* url, char* body, char* header);
