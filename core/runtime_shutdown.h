// Releases the runtime objects that start-up created.
#pragma once

// Prints "shutdown" and destroys every runtime singleton that exists, leaving
// its pointer null; calling it again only prints the message.
void ShutdownRuntime();
