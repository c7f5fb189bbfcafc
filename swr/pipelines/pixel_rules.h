#pragma once
// The per-pixel rules every pixel pipeline applies, in this order: depth test
// and write (Z), texel fetch and colour key (T), colour combine (T, C, L),
// colour write. The clip and scan-line tests belong to the walks that call
// these rules.
#include <cstddef>
#include <cstdint>

#include "swr/fixed_point.h"
#include "swr/render_state.h"

namespace swr {

// The values a pixel is drawn with: the depth value and the varyings. A
// pipeline uses only the fields its configuration has; keeping them as named
// scalars lets the inner loops hold them in registers. A textured, lit
// pipeline holds its colour factors already scaled to the texel fields they
// multiply (red and blue × 8, green × 4, wrapping), which their steps keep
// exact; a textured, unlit one multiplies the fields where they lie in the
// texel by the factors as they are (combineInPlace()).
struct PixelValues {
    std::int32_t z = 0;
    std::int32_t u = 0, v = 0;
    std::int32_t r = 0, g = 0, b = 0;
    std::int32_t intensity = 0;

    // From the depth value and the varyings in ClipVertex order.
    template <class Config>
    static PixelValues from(std::int32_t depth, const std::int32_t* varyings)
    {
        PixelValues p;
        if (Config::Depth)
            p.z = depth;
        if (Config::Texture) {
            p.u = varyings[Config::USlot];
            p.v = varyings[Config::USlot + 1];
        }
        if (Config::Color) {
            const int scale = Config::Texture && Config::Light ? 3 : 0;
            p.r = WrapMul(varyings[Config::ColorSlot], 1 << scale);
            p.g = WrapMul(varyings[Config::ColorSlot + 1], 1 << (Config::Texture && Config::Light ? 2 : 0));
            p.b = WrapMul(varyings[Config::ColorSlot + 2], 1 << scale);
        }
        if (Config::Light)
            p.intensity = varyings[Config::IntensitySlot];
        return p;
    }

    // Adds the per-pixel steps d to the fields in use (wrapping). The colour
    // and the depth may be left alone when their steps are known to be zero.
    template <class Config, bool StepColour = true, bool StepDepth = true>
    void step(const PixelValues& d)
    {
        if (Config::Depth && StepDepth)
            z = WrapAdd(z, d.z);
        if (Config::Texture) {
            u = WrapAdd(u, d.u);
            v = WrapAdd(v, d.v);
        }
        if (Config::Color && StepColour) {
            r = WrapAdd(r, d.r);
            g = WrapAdd(g, d.g);
            b = WrapAdd(b, d.b);
        }
        if (Config::Light)
            intensity = WrapAdd(intensity, d.intensity);
    }
};

template <class Config>
class PixelRules {
public:
    explicit PixelRules(const RenderState& s)
        : colour_(s.colourBuffer), depth_(s.depthBuffer), pitch_(s.pitch), texels_(s.texels),
          textureWidth_(static_cast<std::uint32_t>(s.textureWidth)),
          columnScale_(static_cast<std::uint32_t>(s.textureWidth - 1)),
          rowScale_(static_cast<std::uint32_t>(s.textureHeight - 1)),
          key_(s.colorKeyOn != 0 ? s.colorKey : NoKey),
          lastRow_(s.texels ? s.texels + static_cast<std::ptrdiff_t>(rowScale_) * textureWidth_ : nullptr)
    {
    }

    std::int32_t pitch() const { return pitch_; }
    // False when a buffer, or the texture a textured pipeline reads, is missing.
    bool ready() const { return colour_ && depth_ && (!Config::Texture || texels_); }

    // Applies the rules at buffer index i.
    void apply(std::int32_t i, const PixelValues& p) const
    {
        if (Config::Depth) {
            const std::uint32_t d = static_cast<std::uint32_t>(p.z) >> 16;
            if (depth_[i] < d)
                return;
            depth_[i] = static_cast<std::uint16_t>(d);
        }
        if (Config::Texture) {
            const std::uint32_t texel = fetch(p.u, p.v);
            const std::uint32_t value = combine(texel, p);
            // A keyed texel keeps the pixel. Selecting with a mask rather than
            // branching keeps patterned textures free of mispredictions.
            const std::uint32_t keep = 0u - static_cast<std::uint32_t>(texel == key_);
            colour_[i] = static_cast<std::uint16_t>((colour_[i] & keep) | (value & ~keep));
            return;
        }
        colour_[i] = static_cast<std::uint16_t>(combine(0, p));
    }

    // The textured and coloured combine for one colour (r, g, b) that holds
    // over a whole triangle, tabled by texel channel: entries 0-31 hold the
    // red field's part for each 5-bit red, 32-95 the green part for each
    // 6-bit green, 96-127 the blue part. Their sum is what combine() adds up.
    static constexpr int FlatColourEntries = 128;
    static void tableFlatColour(std::int32_t r, std::int32_t g, std::int32_t b, std::uint32_t* parts)
    {
        const auto ur = static_cast<std::uint32_t>(r), ug = static_cast<std::uint32_t>(g);
        const auto ub = static_cast<std::uint32_t>(b);
        for (std::uint32_t c = 0; c < 32; ++c) {
            parts[c] = (((c << 3) * ur) >> 19) << 11;
            parts[96 + c] = ((c << 3) * ub) >> 19;
        }
        for (std::uint32_t c = 0; c < 64; ++c)
            parts[32 + c] = (((c << 2) * ug) >> 18) << 5;
    }

    // apply() for a textured, coloured, unlit pipeline whose colour is the
    // one tabled in parts.
    void applyFlatColour(std::int32_t i, const PixelValues& p, const std::uint32_t* parts) const
    {
        if (Config::Depth) {
            const std::uint32_t d = static_cast<std::uint32_t>(p.z) >> 16;
            if (depth_[i] < d)
                return;
            depth_[i] = static_cast<std::uint16_t>(d);
        }
        const std::uint32_t texel = fetch(p.u, p.v);
        const std::uint32_t value = parts[texel >> 11] + parts[32 + ((texel >> 5) & 63)] + parts[96 + (texel & 31)];
        const std::uint32_t keep = 0u - static_cast<std::uint32_t>(texel == key_);
        colour_[i] = static_cast<std::uint16_t>((colour_[i] & keep) | (value & ~keep));
    }

    // Whether a row of pixels from buffer index first on may be drawn by
    // applyLongRow(): its pixels must not be texels of the bound texture,
    // whose fetches it makes before their row is drawn.
    bool rowApartFromTexture(std::int32_t first, std::int32_t count) const
    {
        const auto texelsBegin = reinterpret_cast<std::uintptr_t>(texels_);
        const auto texelsEnd = reinterpret_cast<std::uintptr_t>(lastRow_ + textureWidth_);
        auto apart = [&](const std::uint16_t* buffer) {
            const auto begin = reinterpret_cast<std::uintptr_t>(buffer + first);
            const auto end = reinterpret_cast<std::uintptr_t>(buffer + first + count);
            return end <= texelsBegin || begin >= texelsEnd;
        };
        return apart(colour_) && apart(depth_);
    }

    // apply() over the count pixels from buffer index first on, the values
    // stepping by d, for a textured, coloured, unlit pipeline. The row goes
    // in chunks through three loops with few live values each: texel fetch,
    // colour combine (a plain loop over lanes, which the compiler may run on
    // a vector unit), then depth test and keyed store. The depth and colour
    // writes come pixel by pixel in apply()'s order.
    template <bool StepDepth>
    void applyLongRow(std::int32_t first, std::int32_t count, PixelValues p, const PixelValues& d) const
    {
        constexpr std::int32_t Chunk = 64;
        std::uint32_t texel[Chunk];
        std::uint32_t value[Chunk];
        auto r = static_cast<std::uint32_t>(p.r), g = static_cast<std::uint32_t>(p.g);
        auto b = static_cast<std::uint32_t>(p.b), z = static_cast<std::uint32_t>(p.z);
        while (count > 0) {
            const std::int32_t n = count < Chunk ? count : Chunk;
            for (std::int32_t i = 0; i < n; ++i) {
                texel[i] = fetch(p.u, p.v);
                p.u = WrapAdd(p.u, d.u);
                p.v = WrapAdd(p.v, d.v);
            }
            for (std::int32_t i = 0; i < n; ++i) {
                value[i] = combineInPlace(texel[i], r, g, b);
                r += static_cast<std::uint32_t>(d.r);
                g += static_cast<std::uint32_t>(d.g);
                b += static_cast<std::uint32_t>(d.b);
            }
            std::uint16_t* colour = colour_ + first;
            std::uint16_t* depth = depth_ + first;
            for (std::int32_t i = 0; i < n; ++i) {
                std::uint32_t keep = 0u - static_cast<std::uint32_t>(texel[i] == key_);
                if (Config::Depth) {
                    const std::uint32_t level = z >> 16;
                    const std::uint32_t old = depth[i];
                    const std::uint32_t failed = 0u - static_cast<std::uint32_t>(old < level);
                    depth[i] = static_cast<std::uint16_t>((old & failed) | (level & ~failed));
                    keep |= failed;
                    if (StepDepth)
                        z += static_cast<std::uint32_t>(d.z);
                }
                colour[i] = static_cast<std::uint16_t>((colour[i] & keep) | (value[i] & ~keep));
            }
            first += n;
            count -= n;
        }
    }

    // Row 0 of the texture is its top: v counts up from the last row.
    std::uint32_t fetch(std::int32_t u, std::int32_t v) const
    {
        const std::uint32_t uf = static_cast<std::uint32_t>(u) & 0xffff;
        const std::uint32_t vf = static_cast<std::uint32_t>(v) & 0xffff;
        const std::uint32_t column = (uf * columnScale_) >> 16;
        const std::uint32_t rowsUp = (vf * rowScale_) >> 16;
        return lastRow_[static_cast<std::ptrdiff_t>(column) - static_cast<std::ptrdiff_t>(rowsUp * textureWidth_)];
    }

    // The RGB565 result of the configuration's combine; the three fields are
    // added, so factors above 1.0 carry into the next field.
    static std::uint32_t combine(std::uint32_t texel, const PixelValues& p)
    {
        if (Config::Texture && !Config::Color)
            return texel;
        if (!Config::Texture && !Config::Color && !Config::Light)
            return 0xFFFF;
        std::uint32_t i = 0;
        if (Config::Light) {
            const std::int32_t level = p.intensity >> 16;
            i = level < 0 ? 0u : level > 255 ? 255u : static_cast<std::uint32_t>(level);
        }
        if (!Config::Color) {
            const std::uint32_t e = i * 255;
            return ((e >> 11) << 11) + ((e >> 10) << 5) + (e >> 11);
        }
        const auto r = static_cast<std::uint32_t>(p.r);
        const auto g = static_cast<std::uint32_t>(p.g);
        const auto b = static_cast<std::uint32_t>(p.b);
        if (Config::Texture) {
            // The 8-bit channels (c << 3, c << 2) times the factors, taken as
            // the 5- and 6-bit fields times the prescaled factors (lit).
            const std::uint32_t r5 = texel >> 11;
            const std::uint32_t g6 = (texel >> 5) & 0x3F;
            const std::uint32_t b5 = texel & 0x1F;
            if (!Config::Light)
                return combineInPlace(texel, r, g, b);
            const std::uint32_t rl = (r5 * r) >> 16, gl = (g6 * g) >> 16, bl = (b5 * b) >> 16;
            return (((rl * i) >> 11) << 11) + (((gl * i) >> 10) << 5) + ((bl * i) >> 11);
        }
        if (!Config::Light)
            return (((r * 255) >> 19) << 11) + (((g * 255) >> 18) << 5) + ((b * 255) >> 19);
        const std::uint32_t r8 = (r * 255) >> 16, g8 = (g * 255) >> 16, b8 = (b * 255) >> 16;
        return (((r8 * i) >> 11) << 11) + (((g8 * i) >> 10) << 5) + ((b8 * i) >> 11);
    }

    // The textured, unlit combine, each field multiplied where it lies in the
    // texel by its factor as it is. Of a channel's product (the 8-bit channel
    // times the factor, wrapping) the result keeps red's bits 19-23, green's
    // 18-28 and blue's 19-31: bits 27-31 of (texel & 0xF800) × r, 21-31 of
    // (texel & 0x07E0) × g and 16-28 of (texel & 0x1F) × b. The three are
    // added in the upper half, where they wrap as the 16-bit sum does.
    static std::uint32_t combineInPlace(std::uint32_t texel, std::uint32_t r, std::uint32_t g, std::uint32_t b)
    {
        return (((texel & 0xF800) * r & 0xF8000000) + ((texel & 0x07E0) * g & 0xFFE00000) +
                ((texel & 0x001F) * b & 0x1FFF0000)) >> 16;
    }

private:
    // A key no 16-bit texel can equal: the key when keying is off.
    static constexpr std::uint32_t NoKey = 0x10000;

    std::uint16_t* colour_;
    std::uint16_t* depth_;
    std::int32_t pitch_;
    const std::uint16_t* texels_;
    std::uint32_t textureWidth_;
    std::uint32_t columnScale_;
    std::uint32_t rowScale_;
    std::uint32_t key_;
    const std::uint16_t* lastRow_;
};

} // namespace swr
