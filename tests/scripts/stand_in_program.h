// A stand-in for a program a script runs: a shell script at `path` running
// `text`.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline void WriteProgram(const std::string& path, const std::string& text) {
    std::ofstream(path) << "#!/bin/sh\n" << text;
    ASSERT_EQ(chmod(path.c_str(), 0755), 0) << path;
}
