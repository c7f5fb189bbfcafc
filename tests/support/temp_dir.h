// A fresh directory under /tmp for one test's files, removed with everything
// in it when the object goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

class TempDir {
public:
    explicit TempDir(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot make " << pattern;
    }
    ~TempDir() {
        if (path_.empty()) return;
        const std::string command = "rm -rf '" + path_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a file in the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
