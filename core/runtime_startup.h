// The runtime start-up: creates every runtime object in its fixed order,
// makes the executable's directory the working directory and shows the
// "Loading..." frame.
#pragma once

// Reads the start-up settings. Ends the program when the graphics device
// cannot be opened. Returns 0.
int StartRuntime(const char* applicationName);
