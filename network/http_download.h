// Fetching one file over HTTP/1.0.
#pragma once

#include "core/dyn_string.h"

// Sends "GET path" to host:port and writes the body of the response (what
// follows the first empty line) to the file. 1 when the response was a
// success (2xx) whose whole body came and the server closed the connection
// in order; else 0, and a file begun is removed. A response in chunks is
// refused, and so is a server that sends nothing for 30 seconds.
int HttpGetToFile(const char* host, const char* path, int port, const char* fileName);

// For tests: how long a download waits for the next bytes (0 or less: the
// usual 30 seconds).
void SetDownloadIdleLimit(int milliseconds);

double WEBDOWNLOAD(const DynString& host, const DynString& path, double port, const DynString& file);
