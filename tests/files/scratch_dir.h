// Test helpers: a fresh working directory per test, and whole-file reads and
// writes.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "sim/process_temp_folders.h"

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, ToBytes(text));
}

// The whole file, or an empty vector and `exists` false when it is missing.
inline Bytes ReadBytes(const std::string& path, bool* exists = nullptr) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (exists) *exists = file != nullptr;
    if (!file) return bytes;
    for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
    fclose(file);
    return bytes;
}

inline std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The names in the folder, "." and ".." among them; by default the working
// folder.
inline std::set<std::string> Entries(const char* folder = ".") {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder)) {
        while (const dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// Makes a new empty directory the working directory for the test's life.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempFolder("files");
        ASSERT_FALSE(dir_.empty());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
        if (!dir_.empty() && !RemoveFolder(dir_)) ADD_FAILURE() << "cannot remove " << dir_;
    }
    std::string dir_;
    std::string previous_;
};
