// Fetching one file over HTTP/1.0.
#pragma once

#include "core/dyn_string.h"

// Sends "GET path" to host:port and writes the body of the response (what
// follows the first empty line) to the file. 1 when the server closed the
// connection in order, else 0. The status is not looked at.
int HttpGetToFile(const char* host, const char* path, int port, const char* fileName);

double WEBDOWNLOAD(const DynString& host, const DynString& path, double port, const DynString& file);
