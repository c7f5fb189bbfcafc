// The output of the runtime's writers of whole files: the INI file, the line
// data file, a copied file, saved pictures and models. The file is the one
// every open finds (a name that differs from an existing file's only in case
// stands for that file), and it is replaced only once it is whole, or
// written in place where it must be (files/replacement_file.h): a write
// that fails leaves the old file exactly as it was (unless a write in place
// failed half-way), and one line on standard error names the file, the
// cause and what became of the old file.
#pragma once

#include <cstddef>
#include <string>

#include "files/replacement_file.h"

class WholeFileOutput {
public:
    // Begins the new file. When it cannot be made, prints "can't write to
    // file: %s\n" with the name on standard output, as every writer does.
    explicit WholeFileOutput(const char* name);

    // Whether bytes can still be written: the new file was made and nothing
    // failed since.
    bool good() const { return file_.good() && givenUp_.empty(); }
    // Appends the bytes; false once anything has failed.
    bool write(const void* bytes, size_t size);
    // The writer cannot make the file's bytes, for `cause`: the old file is
    // to stay.
    void giveUp(const std::string& cause);
    // Puts the new file in the old one's place. False, with the line on
    // standard error, when that or anything before failed.
    bool finish();

    // The name the writer was given.
    const std::string& name() const { return name_; }

private:
    std::string name_;
    ReplacementFile file_;
    std::string givenUp_;
};
