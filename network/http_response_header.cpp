/*
 * Collects the header of an HTTP response from the chunks a download reads, then answers questions
 * about it. take appends bytes to text_ until the first empty line, keeping at most 16 KB and
 * noting when the header is longer. status, contentLength and chunked parse the stored text, so
 * they are asked once complete() is true. The field queries go through fields, which scans every
 * line after the status line for the name, so repeated fields are all seen.
 */
#include "network/http_response_header.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// A response header longer than this is taken as damaged. Real servers send
// well under 8 KB, and the download keeps the header whole while it looks
// for the fields.
constexpr size_t kMaxHeaderBytes = 16 * 1024;

bool SameText(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

int HttpResponseHeader::take(const char* chunk, int size) {
    // Once the header has ended, every later chunk is body from its first byte.
    if (over_) return 0;
    for (int i = 0; i < size; ++i) {
        // Bytes past the limit are not stored but are still scanned, so the end of an oversized
        // header is found while complete() stays false.
        if (text_.size() < kMaxHeaderBytes) {
            text_ += chunk[i];
        } else {
            tooLong_ = true;
        }
        // CR is left out of the count, so CR LF CR LF and LF LF both end the header; any other
        // byte starts the count again.
        if (chunk[i] == '\r') continue;
        lineEnds_ = chunk[i] == '\n' ? lineEnds_ + 1 : 0;
        if (lineEnds_ == 2) {
            over_ = true;
            return i + 1;
        }
    }
    return size;
}

int HttpResponseHeader::status() const {
    if (text_.compare(0, 5, "HTTP/") != 0) return 0;
    const size_t space = text_.find(' ');
    const size_t lineEnd = text_.find('\n');
    // The first space must lie on the status line with three characters after it: in "HTTP/1.0 404
    // Not Found" the space is at 8, and the digits at 9 to 11 give 404.
    if (space == std::string::npos || space > lineEnd || space + 4 > text_.size()) return 0;
    int code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text_[i]))) return 0;
        code = code * 10 + (text_[i] - '0');
    }
    return code;
}

std::vector<std::string> HttpResponseHeader::fields(const char* name) const {
    std::vector<std::string> values;
    // Scanning starts after the first newline, so the status line is never taken as a field; the
    // closing empty line has no colon and is skipped.
    size_t start = text_.find('\n');
    while (start != std::string::npos && start + 1 < text_.size()) {
        const size_t lineStart = start + 1;
        const size_t lineEnd = text_.find('\n', lineStart);
        const std::string line = text_.substr(lineStart, lineEnd == std::string::npos ? std::string::npos
                                                                                       : lineEnd - lineStart);
        // The line is split at its first colon only, so a value may hold colons; trimming also
        // removes the CR that CR LF endings leave.
        const size_t colon = line.find(':');
        if (colon != std::string::npos && SameText(Trimmed(line.substr(0, colon)), name)) {
            values.push_back(Trimmed(line.substr(colon + 1)));
        }
        start = lineEnd;
    }
    return values;
}

std::string HttpResponseHeader::field(const char* name) const {
    const std::vector<std::string> values = fields(name);
    return values.empty() ? std::string() : values.front();
}

int64_t HttpResponseHeader::contentLength() const {
    int64_t result = kNoLength;
    for (const std::string& value : fields("Content-Length")) {
        if (value.empty()) return kBadLength;
        int64_t length = 0;
        for (char c : value) {
            // Checking before each multiply keeps length * 10 + 9 within int64_t.
            if (!std::isdigit(static_cast<unsigned char>(c)) || length > (INT64_MAX - 9) / 10) return kBadLength;
            length = length * 10 + (c - '0');
        }
        // Repeated fields must agree: 5 and 5 give 5, while 5 and 6 give kBadLength. A sign or an
        // inner space is no digit and gives kBadLength too.
        if (result != kNoLength && length != result) return kBadLength;
        result = length;
    }
    return result;
}

bool HttpResponseHeader::chunked() const {
    const std::string value = field("Transfer-Encoding");
    // Only the first Transfer-Encoding field counts, and any value but identity, in any case,
    // counts as chunked.
    return !value.empty() && !SameText(value, "identity");
}
