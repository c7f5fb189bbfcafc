#pragma once
// Tables of one routine per pipeline, built from a template over the
// position of each ShaderConfig.
#include <array>
#include <utility>

#include "swr/vertex.h"

namespace swr {

template <class Routine, template <class> class Pick, std::size_t... I>
constexpr std::array<Routine, sizeof...(I)> MakeRoutineTable(std::index_sequence<I...>)
{
    return {Pick<ShaderConfigAt<static_cast<int>(I)>>::routine...};
}

template <class Routine, template <class> class Pick>
constexpr std::array<Routine, ShaderConfigCount> MakeRoutineTable()
{
    return MakeRoutineTable<Routine, Pick>(std::make_index_sequence<ShaderConfigCount>());
}

// The routine of the pipeline at a table position (ShaderConfig::Index).
template <class Routine, template <class> class Pick>
Routine RoutineAt(int configIndex)
{
    static constexpr std::array<Routine, ShaderConfigCount> table = MakeRoutineTable<Routine, Pick>();
    return table[static_cast<std::size_t>(configIndex) % ShaderConfigCount];
}

} // namespace swr
