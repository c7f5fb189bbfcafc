// The header of an HTTP response as a download reads it: gathered across the
// chunks of the response up to its first empty line, then the status and the
// fields that say how the body comes.
#pragma once

#include <cstdint>
#include <string>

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
    // The Content-Length, or -1 when the header gives none (or a damaged one).
    int64_t contentLength() const;
    // Whether the body comes in chunks (Transfer-Encoding other than identity).
    bool chunked() const;

private:
    // The value of the first field of that name (any case), without the
    // spaces around it; empty when there is none.
    std::string field(const char* name) const;

    std::string text_;
    int lineEnds_ = 0;
    bool over_ = false;
    bool tooLong_ = false;
};
