// A fresh directory for one test's files, in the test program's temporary
// folder (sim/process_temp_folders.h), removed with everything in it when the
// object goes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/process_temp_folders.h"

class TempDir {
public:
    explicit TempDir(const char* prefix) : path_(MakeTempFolder(prefix)) {
        EXPECT_FALSE(path_.empty()) << "cannot make a folder " << prefix << "_* in " << TempFilesRoot();
    }
    ~TempDir() {
        if (!path_.empty()) {
            EXPECT_TRUE(RemoveFolder(path_)) << path_;
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a file in the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
