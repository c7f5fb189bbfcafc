// Fetching one file over HTTP/1.0.
#pragma once

#include "core/dyn_string.h"

// Sends "GET path" to host:port and writes the body of the response (what
// follows the first empty line) to the file. 1 when the response was a
// success (2xx) whose whole body came, the server closed the connection in
// order and the file was written whole; else 0. The body goes to a new file
// beside the target that takes the target's place only on success, so a
// failed download leaves the file that was there as it was; a failure of the
// file is named on standard error, as every writer of whole files names it
// (files/replacement_file.h). A response in
// chunks is refused; so is a connection that does not stand within 10
// seconds, a response whose header has not ended 30 seconds after the
// request, and a server that sends nothing for 30 seconds.
int HttpGetToFile(const char* host, const char* path, int port, const char* fileName);

// How long a download waits, in milliseconds; 0 or less: the usual limit.
struct DownloadLimits {
    int connectMs = 0;  // for the connection to stand
    int headerMs = 0;   // from the request to the end of the response's header
    int idleMs = 0;     // for the next bytes of the response, each time
};
// For tests: shorter limits. The default argument puts back the usual ones.
void SetDownloadLimits(const DownloadLimits& limits = DownloadLimits());

double WEBDOWNLOAD(const DynString& host, const DynString& path, double port, const DynString& file);
