#include "core/text_search.h"

std::vector<uint32_t> FindEachOccurrence(const char* text, uint32_t length, const char* find, uint32_t findLength) {
    std::vector<uint32_t> found;
    if (findLength == 0 || findLength > length) return found;

    // border[i]: the length of the longest proper prefix of find[0..i] that
    // is also a suffix of it (Knuth-Morris-Pratt).
    std::vector<uint32_t> border(findLength, 0);
    for (uint32_t i = 1, k = 0; i < findLength; ++i) {
        while (k > 0 && find[i] != find[k]) k = border[k - 1];
        if (find[i] == find[k]) ++k;
        border[i] = k;
    }

    uint32_t matched = 0;
    for (uint32_t i = 0; i < length; ++i) {
        while (matched > 0 && text[i] != find[matched]) matched = border[matched - 1];
        if (text[i] == find[matched]) ++matched;
        if (matched == findLength) {
            found.push_back(i + 1 - findLength);
            // The next occurrence starts after this one.
            matched = 0;
        }
    }
    return found;
}
