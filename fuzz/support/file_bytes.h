// The whole content of a file, for targets that compare what was written.
#pragma once

#include <string>

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const char* path);
