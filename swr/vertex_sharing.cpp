#include "swr/vertex_sharing.h"

#include <cstring>
#include <vector>

namespace swr {

namespace {

std::uint32_t Bits(const float* f)
{
    std::uint32_t u;
    std::memcpy(&u, f, sizeof u);
    return u;
}

// The position's floats mixed into a 32-bit key whose high bits every
// input bit reaches: they pick the table entry.
std::uint32_t KeyOf(const float* v, int floatsPerVertex)
{
    std::uint32_t k = Bits(v) * 0x9E3779B1u + Bits(v + 1);
    if (floatsPerVertex > 2)
        k = k * 0x85EBCA77u + Bits(v + 2);
    return k * 0xC2B2AE3Du;
}

// The search, with the vertex size a constant where the layouts DrawArrays
// knows give one (so that the comparison is a few word compares), else
// Floats = 0 and the size from the argument.
template <int Floats>
int FindRepeats(const float* data, int count, int floatsPerVertex, std::int32_t* slotOf, std::int32_t* firsts,
                VertexSharing::Entry* table, int bits)
{
    const int floats = Floats > 0 ? Floats : floatsPerVertex;
    const std::size_t bytes = static_cast<std::size_t>(floats) * sizeof(float);
    int distinct = 0;
    for (int i = 0; i < count; ++i) {
        const float* v = data + static_cast<std::ptrdiff_t>(i) * floats;
        const std::uint32_t key = KeyOf(v, floats);
        VertexSharing::Entry& e = table[key >> (32 - bits)];
        if (e.key == key && e.slot >= 0 &&
            std::memcmp(data + static_cast<std::ptrdiff_t>(firsts[e.slot]) * floats, v, bytes) == 0) {
            slotOf[i] = e.slot;
            continue;
        }
        e = VertexSharing::Entry{key, distinct};
        firsts[distinct] = i;
        slotOf[i] = distinct++;
    }
    return distinct;
}

} // namespace

int VertexSharing::find(const float* data, int count, int floatsPerVertex, std::int32_t* slotOf,
                        std::int32_t* firsts)
{
    // About two entries per vertex for short lists, so that emptying the
    // table costs little beside them.
    int bits = 4;
    while (bits < MaxTableBits && (1 << bits) < 2 * count)
        ++bits;
    std::memset(table_, 0xff, sizeof(Entry) << bits);
    switch (floatsPerVertex) {
    case 5: return FindRepeats<5>(data, count, floatsPerVertex, slotOf, firsts, table_, bits);
    case 8: return FindRepeats<8>(data, count, floatsPerVertex, slotOf, firsts, table_, bits);
    case 9: return FindRepeats<9>(data, count, floatsPerVertex, slotOf, firsts, table_, bits);
    case 12: return FindRepeats<12>(data, count, floatsPerVertex, slotOf, firsts, table_, bits);
    default: return FindRepeats<0>(data, count, floatsPerVertex, slotOf, firsts, table_, bits);
    }
}

int VertexSharing::findAll(const float* data, int count, int floatsPerVertex, std::int32_t* slotOf,
                           std::int32_t* firsts)
{
    if (count <= 0 || count > MaxFindAllCount)
        return 0;
    // Open addressing with at least two entries per vertex; a key met before
    // is followed along its run until the same vertex or a free entry.
    int bits = 4;
    while ((1 << bits) < 2 * count)
        ++bits;
    std::vector<Entry> table(std::size_t{1} << bits, Entry{0, -1});
    const std::size_t mask = table.size() - 1;
    const std::size_t bytes = static_cast<std::size_t>(floatsPerVertex) * sizeof(float);
    int distinct = 0;
    for (int i = 0; i < count; ++i) {
        const float* v = data + static_cast<std::ptrdiff_t>(i) * floatsPerVertex;
        const std::uint32_t key = KeyOf(v, floatsPerVertex);
        std::size_t at = key >> (32 - bits);
        while (table[at].slot >= 0 &&
               (table[at].key != key ||
                std::memcmp(data + static_cast<std::ptrdiff_t>(firsts[table[at].slot]) * floatsPerVertex, v,
                            bytes) != 0))
            at = (at + 1) & mask;
        if (table[at].slot < 0) {
            table[at] = Entry{key, distinct};
            firsts[distinct++] = i;
        }
        slotOf[i] = table[at].slot;
    }
    return distinct;
}

} // namespace swr
