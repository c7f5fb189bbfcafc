/*
 * Resolves a data file's name to a path to open: the name itself when the file is on disk, else
 * the archive entry unpacked into a temporary file. resolve opens the archive, checks its footer,
 * looks up the name's last path component case-insensitively in the directory, decodes the stored
 * bytes and writes them to the SD card. Each resolve and each reset first removes the temporary
 * file of the previous one, so a returned temporary path is valid only until the next call. An
 * archive found unusable clears `enabled`, and resolve then stops trying it until reset; its
 * trouble is warned about once, unless the archive keeps quiet.
 */
#include "files/bundle_archive.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/file_warning.h"
#include "files/bundle_codec.h"
#include "files/file_channel.h"
#include "files/fopen_case.h"
#include "platform/seam.h"

BundleArchive* PrimaryArchive = nullptr;
BundleArchive* SecondaryArchive = nullptr;

namespace {

// The 3-byte signature plus the 4-byte directory offset.
constexpr long kFooterSize = 7;

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool ReadInt32(FILE* file, int32_t& value) {
    uint8_t bytes[4];
    if (fread(bytes, 1, 4, file) != 4) return false;
    // Little-endian; the top byte is widened to unsigned so the shift by 24 cannot overflow int.
    // Bytes 01 00 00 80 give 0x80000001, a negative offset.
    value = int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

// Copies `text` into `out` of `size` bytes; false (and `out` untouched) when
// it does not fit. The two may be the same buffer.
bool CopyPath(char* out, size_t size, const char* text) {
    const size_t length = strlen(text);
    if (length >= size) return false;
    // resolve may pass the name's own buffer as the output; then there is nothing to copy.
    if (out != text) memmove(out, text, length + 1);
    return true;
}

// Only the low 8 bits count: 30 gives 30 % 26 = 4, 'E'; -1 gives 255 % 26 = 21, 'V'.
char TempLetter(int32_t value) { return char('A' + (uint32_t(value) & 0xFF) % 26); }

struct Entry {
    int64_t dataPos = 0;
    int32_t dataOffset = 0;
    int32_t storedSize = 0;
    char name[256] = {};
};

enum class Lookup { Found, NotFound, Damaged };

// Reads the file's length and its footer's directory offset; empty, or why
// the file is no archive that can be read.
std::string ReadFooter(FILE* archive, int64_t& fileLength, int32_t& directoryOffset) {
    struct stat status;
    // Opening a directory for reading can succeed, so it is caught here with its own cause.
    if (fstat(fileno(archive), &status) == 0 && S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    errno = 0;
    fileLength = -1;
    if (fseek(archive, 0, SEEK_END) == 0) fileLength = ftell(archive);
    if (fileLength < 0) return SystemCause("its length cannot be told");
    // A file shorter than the footer cannot hold one.
    if (fileLength < kFooterSize) return "the file ends after " + std::to_string(fileLength) + " bytes";
    char signature[3] = {};
    if (fseek(archive, -kFooterSize, SEEK_END) != 0 || fread(signature, 1, 3, archive) != 3 ||
        !ReadInt32(archive, directoryOffset))
        return SystemCause("its footer cannot be read");
    if (memcmp(signature, "bnX", 3) != 0) return "it does not end in an archive's signature";
    return std::string();
}

// Walks the directory for the first entry equal to `key` ignoring case.
// Every position is checked against the file's length before it is used.
Lookup FindEntry(FILE* archive, int64_t fileLength, int32_t directoryOffset, const char* key,
                 Entry& entry) {
    const bool fromEnd = directoryOffset < 0;
    // With a file of 1000 bytes and offset -100 the directory starts at 900.
    const int64_t directoryPos = fromEnd ? fileLength + directoryOffset : directoryOffset;
    if (directoryPos < 0 || directoryPos > fileLength - kFooterSize) return Lookup::NotFound;
    if (fseek(archive, long(directoryPos), SEEK_SET) != 0) return Lookup::NotFound;
    // A name ending in a separator leaves an empty key, which no entry matches.
    if (*key == '\0') return Lookup::NotFound;
    for (;;) {
        const int length = fgetc(archive);
        // Both end of file (EOF) and the terminating length 0 end the walk; a length of at most
        // 255 leaves room for the NUL in `name`.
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
        // Data offsets share the directory offset's base, start or end of the file.
        entry.dataPos = fromEnd ? fileLength + dataOffset : dataOffset;
        memcpy(entry.name, name, size_t(length) + 1);
        // The stored bytes must lie wholly inside the file: data at 900 with 150 bytes in a
        // 1000-byte file reaches 1050 and is damaged. The entry is filled in either way.
        if (storedSize < 0 || entry.dataPos < 0 || entry.dataPos + storedSize > fileLength)
            return Lookup::Damaged;
        return Lookup::Found;
    }
}

// Reads the entry's stored bytes and decodes them; false on any short read
// or decoding error.
bool Unpack(FILE* archive, const Entry& entry, BundleCodec& codec) {
    // A stored size of 0 still allocates one byte so that a null pointer means only a failed
    // allocation.
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow)
                                          uint8_t[entry.storedSize ? entry.storedSize : 1]);
    if (!stored || fseek(archive, long(entry.dataPos), SEEK_SET) != 0 ||
        fread(stored.get(), 1, size_t(entry.storedSize), archive) != size_t(entry.storedSize))
        return false;
    codec.method = 1;
    // The first four stored bytes as a little-endian number, or -1 when fewer than four are
    // stored.
    const int32_t header =
        entry.storedSize >= 4
            ? int32_t(stored[0] | stored[1] << 8 | stored[2] << 16 | uint32_t(stored[3]) << 24)
            : -1;
    // A stream that decodes to 0 bytes is only sound when its header says 0.
    return codec.decode(stored.get(), uint32_t(entry.storedSize)) > 0 || header == 0;
}

// Writes the decoded bytes; a file that cannot be written whole is removed.
// Empty, or the system's reason it could not be written.
std::string WriteTempFile(const char* path, const BundleCodec& codec) {
    errno = 0;
    FILE* file = OpenForWriting(path);
    if (!file) return SystemCause("it cannot be opened");
    const size_t length = size_t(codec.outputLength);
    const bool written = fwrite(codec.output, 1, length, file) == length;
    std::string cause = written ? std::string() : SystemCause("it cannot be written");
    // The file is closed even after a failed write; a failed close also counts as not written.
    if (fclose(file) == 0 && written) return std::string();
    if (cause.empty()) cause = SystemCause("it cannot be closed");
    printf("can't write to file: %s\n", path);
    remove(path);
    return cause;
}

}  // namespace

void BundleArchive::removeTempFile() {
    if (lastTempFile[0] != '\0') remove(lastTempFile);
    lastTempFile[0] = '\0';
}

void BundleArchive::reportTrouble(const char* name, const char* trouble, const std::string& cause) {
    if (quiet_) return;
    // Only the first trouble since the last reset is warned about with its cause; later ones just
    // name the missing file.
    if (*trouble_ == '\0') WarnAboutFile(path, "the resource archive %s: %s", trouble, cause.c_str());
    trouble_ = trouble;
    reportMissing(name);
}

void BundleArchive::reportMissing(const char* name) const {
    if (quiet_ || *trouble_ == '\0') return;
    WarnAboutFile(name, "not on disk, and the resource archive %s %s", path, trouble_);
}

void BundleArchive::reset(const char* newPath) {
    enabled = 1;
    trouble_ = "";
    quiet_ = false;
    removeTempFile();
    path[0] = '\0';
    if (newPath) {
        // strncpy leaves no NUL when it cuts the path, hence the explicit one.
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
    // A file on disk wins over the archive; a name too long for `outPath` gives 0 with `outPath`
    // untouched.
    if (FILE* onDisk = fopen_case(name, "rb")) {
        fclose(onDisk);
        return CopyPath(outPath, outSize, name) ? 1 : 0;
    }
    if (!enabled) {
        printf("can't open(0): %s\n", name);
        reportMissing(name);
        return 0;
    }
    // An empty archive path switches the archive off without any warning.
    if (path[0] == '\0') {
        enabled = 0;
        printf("can't open(2): %s\n", name);
        return 0;
    }
    errno = 0;
    FilePtr archive(fopen_case(path, "rb"));
    if (!archive) {
        const std::string cause = SystemCause("it cannot be opened");
        enabled = 0;
        printf("can't open(1): %s\n", name);
        reportTrouble(name, "cannot be read", cause);
        return 0;
    }

    int64_t fileLength = -1;
    int32_t directoryOffset = 0;
    const std::string footerTrouble = ReadFooter(archive.get(), fileLength, directoryOffset);
    if (!footerTrouble.empty()) {
        enabled = 0;
        reportTrouble(name, "cannot be read", footerTrouble);
        return 0;
    }

    // The key is the name after its last '/' or '\\': "gfx/ship.png" looks up "ship.png".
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
    // This warning goes out even for a quiet archive, and `enabled` stays set, so later names are
    // still looked up.
    if (lookup == Lookup::Damaged || !Unpack(archive.get(), entry, *codec)) {
        printf("damaged archive entry: %s\n", name);
        WarnAboutFile(name, "the resource archive %s holds it damaged", path);
        outPath[0] = '\0';
        return 0;
    }
    // The archive is closed before the temporary file is written.
    archive.reset();

    // The two letters come from the entry's data offset and stored size: offset 30 and size 1 with
    // entry "ship.png" give "/mnt/sd/bnxEBship.png".
    std::string tempName = "/mnt/sd/bnx";
    tempName += TempLetter(entry.dataOffset);
    tempName += TempLetter(entry.storedSize);
    tempName += entry.name;
    const std::string tempPath = seam::DevicePath(tempName.c_str());
    // The path and its NUL must fit both `lastTempFile` and `outPath`, hence the strict bound.
    if (tempPath.size() >= kPathSize || tempPath.size() >= outSize) {
        printf("can't write to file: %s\n", tempPath.c_str());
        reportTrouble(name, "cannot be unpacked", tempPath + ": " + std::strerror(ENAMETOOLONG));
        outPath[0] = '\0';
        return 0;
    }
    const std::string writeTrouble = WriteTempFile(tempPath.c_str(), *codec);
    if (!writeTrouble.empty()) {
        reportTrouble(name, "cannot be unpacked", tempPath + ": " + writeTrouble);
        outPath[0] = '\0';
        return 0;
    }
    // Remembered so that the next resolve or reset removes it.
    memcpy(lastTempFile, tempPath.c_str(), tempPath.size() + 1);
    memcpy(outPath, tempPath.c_str(), tempPath.size() + 1);
    return 1;
}

// Both archives start at the same path and quiet; the first reset through USEBUNDLE makes them
// report again.
void CreateArchives(const char* path) {
    PrimaryArchive = new BundleArchive;
    PrimaryArchive->reset(path);
    PrimaryArchive->keepQuiet();
    SecondaryArchive = new BundleArchive;
    SecondaryArchive->reset(path);
    SecondaryArchive->keepQuiet();
}

void ReleaseArchive(BundleArchive*& archive) {
    if (!archive) return;
    // The reset removes the temporary file before the archive is deleted.
    archive->reset(nullptr);
    delete archive;
    archive = nullptr;
}

// An archive not yet created is left alone; a null path is never passed, so cStr's result becomes
// the new path.
void USEBUNDLE(const DynString& archive, const DynString& second) {
    if (PrimaryArchive) PrimaryArchive->reset(archive.cStr());
    if (SecondaryArchive) SecondaryArchive->reset(second.cStr());
}
