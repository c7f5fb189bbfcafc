// What a shell command prints on standard output.
#pragma once

#include <cstdio>
#include <string>

inline std::string OutputOf(const std::string& command) {
    std::string output;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) output.append(buffer, n);
    pclose(out);
    return output;
}
