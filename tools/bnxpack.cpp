// bnxpack: packs files into a resource archive (".bnx") that the runtime's
// BundleArchive reads. Each file becomes one entry named after the file's own
// name (without its directories), its data packed with LZO1X-1 (method 1).

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/bundle_codec.h"

namespace {

void Usage() {
    fputs(
        "usage: bnxpack [-n] ARCHIVE FILE...\n"
        "       bnxpack [-n] ARCHIVE @LIST\n"
        "Writes ARCHIVE with one entry per FILE, named after the file's own name\n"
        "(directories dropped; names of 1 to 255 bytes), data packed with LZO1X-1.\n"
        "The entries' data comes first, then the directory, then the footer.\n"
        "  -n     count the directory offset and every data offset from the end\n"
        "         of the archive (negative offsets); default: from its start\n"
        "  @LIST  read the file names from LIST, one per line\n"
        "Exit status 0 on success, 1 on a usage error, 2 on a file error.\n",
        stderr);
}

// Returns false only when the file cannot be opened or reading sets badbit; an empty file yields
// an empty vector and true.
bool ReadFile(const std::string& name, std::vector<uint8_t>& bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Appends the low 32 bits little-endian, so a negative offset is written in two's complement: -18
// becomes 0xFFFFFFEE, the bytes EE FF FF FF.
void PutInt32(std::vector<uint8_t>& out, int64_t value) {
    const uint32_t v = uint32_t(int32_t(value));
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

struct Entry {
    std::string name;
    int64_t dataPos;
    int32_t storedSize;
};

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    bool fromEnd = false;
    // "-n" is recognised only as the first argument.
    if (arg < argc && strcmp(argv[arg], "-n") == 0) {
        fromEnd = true;
        ++arg;
    }
    // Needs ARCHIVE and at least one FILE or @LIST argument; a list with no names still produces
    // an archive holding only the terminator, tag and directory offset.
    if (argc - arg < 2) {
        Usage();
        return 1;
    }
    const std::string archivePath = argv[arg++];
    std::vector<std::string> files;
    for (; arg < argc; ++arg) {
        if (argv[arg][0] != '@') {
            files.push_back(argv[arg]);
            continue;
        }
        std::ifstream list(argv[arg] + 1);
        if (!list) {
            fprintf(stderr, "bnxpack: cannot read list %s\n", argv[arg] + 1);
            return 2;
        }
        for (std::string line; std::getline(list, line);) {
            // Drops a trailing CR so lists with CRLF line endings give the same names; blank lines
            // are skipped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) files.push_back(line);
        }
    }

    std::vector<uint8_t> archive;
    std::vector<Entry> entries;
    // One codec packs every file; each file's packed bytes are copied out of its output right
    // after encode, before the next file is packed.
    BundleCodec* codec = new BundleCodec;
    codec->method = 1;
    for (const std::string& file : files) {
        const size_t slash = file.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        // The name's length must fit the single length byte written in the directory, and zero is
        // kept free as the directory's terminator.
        if (name.empty() || name.size() > 255) {
            fprintf(stderr, "bnxpack: entry name of %s must have 1 to 255 bytes\n", file.c_str());
            return 1;
        }
        std::vector<uint8_t> bytes;
        if (!ReadFile(file, bytes)) {
            fprintf(stderr, "bnxpack: cannot read %s\n", file.c_str());
            return 2;
        }
        const int32_t stored = codec->encode(bytes.data(), uint32_t(bytes.size()));
        // The data position is the archive size before this file's bytes go in, so entries lie
        // back to back in file order.
        entries.push_back({name, int64_t(archive.size()), stored});
        archive.insert(archive.end(), codec->output, codec->output + stored);
    }
    delete codec;

    const int64_t directoryPos = int64_t(archive.size());
    for (const Entry& entry : entries) {
        archive.push_back(uint8_t(entry.name.size()));
        archive.insert(archive.end(), entry.name.begin(), entry.name.end());
        archive.insert(archive.end(), 8, 0);  // data offset and size, below
    }
    archive.push_back(0);
    archive.insert(archive.end(), {'b', 'n', 'X'});
    // Counts the 4-byte directory offset not yet appended, so this is the final size. One entry
    // "a" packed to 10 bytes: 10 data, 10 directory, 4 terminator and tag, plus 4, giving 28. With
    // -n the directory offset is 10-28 = -18.
    const int64_t length = int64_t(archive.size()) + 4;
    // Every offset and the size are written as 32-bit signed values.
    if (length > 0x7FFFFFFF) {
        fprintf(stderr, "bnxpack: the archive would exceed 2 GB\n");
        return 2;
    }
    const int64_t base = fromEnd ? length : 0;
    PutInt32(archive, directoryPos - base);

    // Fill in each entry's data offset and stored size.
    size_t at = size_t(directoryPos);
    for (const Entry& entry : entries) {
        at += 1 + entry.name.size();
        std::vector<uint8_t> fields;
        PutInt32(fields, entry.dataPos - base);
        PutInt32(fields, entry.storedSize);
        std::copy(fields.begin(), fields.end(), archive.begin() + long(at));
        at += 8;
    }

    FILE* out = fopen(archivePath.c_str(), "wb");
    // fclose is checked too, since a buffered write can still fail there.
    if (!out || fwrite(archive.data(), 1, archive.size(), out) != archive.size() ||
        fclose(out) != 0) {
        fprintf(stderr, "bnxpack: cannot write %s\n", archivePath.c_str());
        return 2;
    }
    return 0;
}
