// The runtime start-up: creates every runtime object in its fixed order,
// makes the executable's directory the working directory and shows the
// "Loading..." frame.
#pragma once

// Reads the start-up settings; from here on a write past the process's limit
// on file sizes fails with "File too large" (core/file_size_signal.h). Ends
// the program when the graphics device cannot be opened. Returns 0.
int StartRuntime(const char* applicationName);
