#include "files/bundle_archive.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "files/bundle_codec.h"
#include "files/file_channel.h"
#include "files/fopen_case.h"
#include "platform/seam.h"

BundleArchive* PrimaryArchive = nullptr;
BundleArchive* SecondaryArchive = nullptr;

namespace {

constexpr long kFooterSize = 7;

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool ReadInt32(FILE* file, int32_t& value) {
    uint8_t bytes[4];
    if (fread(bytes, 1, 4, file) != 4) return false;
    value = int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

// Copies `text` into `out` of `size` bytes; false (and `out` untouched) when
// it does not fit. The two may be the same buffer.
bool CopyPath(char* out, size_t size, const char* text) {
    const size_t length = strlen(text);
    if (length >= size) return false;
    if (out != text) memmove(out, text, length + 1);
    return true;
}

char TempLetter(int32_t value) { return char('A' + (uint32_t(value) & 0xFF) % 26); }

struct Entry {
    int64_t dataPos = 0;
    int32_t dataOffset = 0;
    int32_t storedSize = 0;
    char name[256] = {};
};

enum class Lookup { Found, NotFound, Damaged };

// Walks the directory for the first entry equal to `key` ignoring case.
// Every position is checked against the file's length before it is used.
Lookup FindEntry(FILE* archive, int64_t fileLength, int32_t directoryOffset, const char* key,
                 Entry& entry) {
    const bool fromEnd = directoryOffset < 0;
    const int64_t directoryPos = fromEnd ? fileLength + directoryOffset : directoryOffset;
    if (directoryPos < 0 || directoryPos > fileLength - kFooterSize) return Lookup::NotFound;
    if (fseek(archive, long(directoryPos), SEEK_SET) != 0) return Lookup::NotFound;
    if (*key == '\0') return Lookup::NotFound;
    for (;;) {
        const int length = fgetc(archive);
        if (length <= 0) return Lookup::NotFound;
        char name[256];
        if (fread(name, 1, size_t(length), archive) != size_t(length)) return Lookup::NotFound;
        name[length] = '\0';
        int32_t dataOffset = 0;
        int32_t storedSize = 0;
        if (!ReadInt32(archive, dataOffset) || !ReadInt32(archive, storedSize))
            return Lookup::NotFound;
        // A name holding a NUL byte never matches.
        if (strlen(name) != size_t(length) || strcasecmp(name, key) != 0) continue;
        entry.dataOffset = dataOffset;
        entry.storedSize = storedSize;
        entry.dataPos = fromEnd ? fileLength + dataOffset : dataOffset;
        memcpy(entry.name, name, size_t(length) + 1);
        if (storedSize < 0 || entry.dataPos < 0 || entry.dataPos + storedSize > fileLength)
            return Lookup::Damaged;
        return Lookup::Found;
    }
}

// Reads the entry's stored bytes and decodes them; false on any short read
// or decoding error.
bool Unpack(FILE* archive, const Entry& entry, BundleCodec& codec) {
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow)
                                          uint8_t[entry.storedSize ? entry.storedSize : 1]);
    if (!stored || fseek(archive, long(entry.dataPos), SEEK_SET) != 0 ||
        fread(stored.get(), 1, size_t(entry.storedSize), archive) != size_t(entry.storedSize))
        return false;
    codec.method = 1;
    const int32_t header =
        entry.storedSize >= 4
            ? int32_t(stored[0] | stored[1] << 8 | stored[2] << 16 | uint32_t(stored[3]) << 24)
            : -1;
    // A stream that decodes to 0 bytes is only sound when its header says 0.
    return codec.decode(stored.get(), uint32_t(entry.storedSize)) > 0 || header == 0;
}

// Writes the decoded bytes; a file that cannot be written whole is removed.
bool WriteTempFile(const char* path, const BundleCodec& codec) {
    FILE* file = OpenForWriting(path);
    if (!file) return false;
    const size_t length = size_t(codec.outputLength);
    const bool written = fwrite(codec.output, 1, length, file) == length;
    if (fclose(file) == 0 && written) return true;
    printf("can't write to file: %s\n", path);
    remove(path);
    return false;
}

}  // namespace

void BundleArchive::removeTempFile() {
    if (lastTempFile[0] != '\0') remove(lastTempFile);
    lastTempFile[0] = '\0';
}

void BundleArchive::reset(const char* newPath) {
    enabled = 1;
    removeTempFile();
    path[0] = '\0';
    if (newPath) {
        strncpy(path, newPath, kPathSize - 1);
        path[kPathSize - 1] = '\0';
    }
}

int BundleArchive::resolve(const char* name, char* outPath, size_t outSize) {
    removeTempFile();
    if (!name || *name == '\0') {
        if (outPath && outSize) outPath[0] = '\0';
        return 0;
    }
    if (FILE* onDisk = fopen_case(name, "rb")) {
        fclose(onDisk);
        return CopyPath(outPath, outSize, name) ? 1 : 0;
    }
    if (!enabled) {
        printf("can't open(0): %s\n", name);
        return 0;
    }
    if (path[0] == '\0') {
        enabled = 0;
        printf("can't open(2): %s\n", name);
        return 0;
    }
    FilePtr archive(fopen_case(path, "rb"));
    if (!archive) {
        enabled = 0;
        printf("can't open(1): %s\n", name);
        return 0;
    }

    int64_t fileLength = -1;
    if (fseek(archive.get(), 0, SEEK_END) == 0) fileLength = ftell(archive.get());
    char signature[3] = {};
    int32_t directoryOffset = 0;
    if (fileLength < kFooterSize || fseek(archive.get(), -kFooterSize, SEEK_END) != 0 ||
        fread(signature, 1, 3, archive.get()) != 3 || memcmp(signature, "bnX", 3) != 0 ||
        !ReadInt32(archive.get(), directoryOffset)) {
        enabled = 0;
        return 0;
    }

    const char* key = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') key = p + 1;

    // The codec holds a 256 KB match table: keep it off the stack.
    std::unique_ptr<BundleCodec> codec(new BundleCodec);
    Entry entry;
    const Lookup lookup = FindEntry(archive.get(), fileLength, directoryOffset, key, entry);
    if (lookup == Lookup::NotFound) {
        printf("can't open(3): %s\n", name);  // before `name` may be emptied
        outPath[0] = '\0';
        return 0;
    }
    if (lookup == Lookup::Damaged || !Unpack(archive.get(), entry, *codec)) {
        printf("damaged archive entry: %s\n", name);
        outPath[0] = '\0';
        return 0;
    }
    archive.reset();

    std::string tempName = "/mnt/sd/bnx";
    tempName += TempLetter(entry.dataOffset);
    tempName += TempLetter(entry.storedSize);
    tempName += entry.name;
    const std::string tempPath = seam::DevicePath(tempName.c_str());
    if (tempPath.size() >= kPathSize || tempPath.size() >= outSize) {
        printf("can't write to file: %s\n", tempPath.c_str());
        outPath[0] = '\0';
        return 0;
    }
    if (!WriteTempFile(tempPath.c_str(), *codec)) {
        outPath[0] = '\0';
        return 0;
    }
    memcpy(lastTempFile, tempPath.c_str(), tempPath.size() + 1);
    memcpy(outPath, tempPath.c_str(), tempPath.size() + 1);
    return 1;
}

void CreateArchives(const char* path) {
    PrimaryArchive = new BundleArchive;
    PrimaryArchive->reset(path);
    SecondaryArchive = new BundleArchive;
    SecondaryArchive->reset(path);
}

void ReleaseArchive(BundleArchive*& archive) {
    if (!archive) return;
    archive->reset(nullptr);
    delete archive;
    archive = nullptr;
}

void USEBUNDLE(const DynString& archive, const DynString& second) {
    if (PrimaryArchive) PrimaryArchive->reset(archive.cStr());
    if (SecondaryArchive) SecondaryArchive->reset(second.cStr());
}
