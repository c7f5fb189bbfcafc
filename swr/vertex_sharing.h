#pragma once
// Repeated vertices of an interleaved float array. A triangle list names
// most of its vertices several times (a closed mesh about six times over),
// mostly soon after their first use; finding the repeats lets a draw
// convert, transform and project such a vertex once. Two vertices are the
// same only when all their floats are the same bits, so sharing them changes
// no result.
#include <cstdint>

namespace swr {

class VertexSharing {
public:
    // Numbers the count vertices (floatsPerVertex floats each, one after
    // another from data) into distinct ones: vertex i becomes slotOf[i], and
    // distinct vertex k is the one at data position firsts[k]. A repeat is
    // found while its first occurrence is still in a small table of the
    // distinct vertices seen lately; an older repeat becomes a distinct
    // vertex of its own. Returns the distinct count.
    int find(const float* data, int count, int floatsPerVertex, std::int32_t* slotOf, std::int32_t* firsts);
    // The same, finding every repeat however far it lies from its first
    // occurrence, for a list shared once and drawn many times. Its table
    // grows with the list: count must be at most MaxFindAllCount.
    static int findAll(const float* data, int count, int floatsPerVertex, std::int32_t* slotOf,
                       std::int32_t* firsts);
    static constexpr int MaxFindAllCount = 1 << 28;

    // A position's hash key and its distinct vertex (−1: none).
    struct Entry {
        std::uint32_t key;
        std::int32_t slot;
    };

private:
    static constexpr int MaxTableBits = 10;
    Entry table_[1 << MaxTableBits];
};

} // namespace swr
