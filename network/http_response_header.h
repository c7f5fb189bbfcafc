// The header of an HTTP response as a download reads it: gathered across the
// chunks of the response up to its first empty line, then the status and the
// fields that say how the body comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HttpResponseHeader {
public:
    // Takes the next chunk of the response. The offset in the chunk where the
    // body starts, or `size` when the header goes on past the chunk. The
    // header ends at its first empty line, whether lines end with CR LF or LF
    // alone.
    int take(const char* chunk, int size);

    // Whether the empty line has come, and the header fitted.
    bool complete() const { return over_ && !tooLong_; }
    // The status of the first line ("HTTP/x.y nnn ..."), or 0 when there is none.
    int status() const;
    // What the Content-Length fields say: the length of the body, kNoLength
    // when there is no such field, kBadLength when one is no number (or too
    // large for one) or two give different lengths.
    static constexpr int64_t kNoLength = -1;
    static constexpr int64_t kBadLength = -2;
    int64_t contentLength() const;
    // Whether the body comes in chunks (Transfer-Encoding other than identity).
    bool chunked() const;

private:
    // The values of the fields of that name (any case) in their order,
    // without the spaces around them.
    std::vector<std::string> fields(const char* name) const;
    // The value of the first field of that name; empty when there is none.
    std::string field(const char* name) const;

    std::string text_;
    int lineEnds_ = 0;
    bool over_ = false;
    bool tooLong_ = false;
};
