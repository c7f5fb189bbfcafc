#pragma once
// The per-pixel rules every pixel pipeline applies, in this order: depth test
// and write (Z), texel fetch and colour key (T), colour combine (T, C, L),
// colour write. The clip and scan-line tests belong to the walks that call
// these rules.
#include <cstdint>

#include "swr/render_state.h"

namespace swr {

template <class Config>
class PixelRules {
public:
    explicit PixelRules(const RenderState& s)
        : colour_(s.colourBuffer), depth_(s.depthBuffer), pitch_(s.pitch), texels_(s.texels),
          textureWidth_(s.textureWidth), columnScale_(static_cast<std::uint32_t>(s.textureWidth - 1)),
          rowScale_(static_cast<std::uint32_t>(s.textureHeight - 1)), key_(s.colorKey), keyOn_(s.colorKeyOn != 0)
    {
    }

    std::int32_t pitch() const { return pitch_; }
    // False when a buffer, or the texture a textured pipeline reads, is missing.
    bool ready() const { return colour_ && depth_ && (!Config::Texture || texels_); }

    // Applies the rules at buffer index i with the depth value z and the
    // varyings of the configuration.
    void apply(std::int32_t i, std::int32_t z, const std::int32_t* v) const
    {
        if (Config::Depth) {
            const std::uint32_t d = static_cast<std::uint32_t>(z) >> 16;
            if (depth_[i] < d)
                return;
            depth_[i] = static_cast<std::uint16_t>(d);
        }
        std::uint32_t texel = 0;
        if (Config::Texture) {
            texel = fetch(v[Config::USlot], v[Config::USlot + 1]);
            if (keyOn_ && texel == key_)
                return;
        }
        colour_[i] = static_cast<std::uint16_t>(combine(texel, v));
    }

    std::uint32_t fetch(std::int32_t u, std::int32_t v) const
    {
        const std::uint32_t uf = static_cast<std::uint32_t>(u) & 0xffff;
        const std::uint32_t vf = static_cast<std::uint32_t>(v) & 0xffff;
        const std::uint32_t column = (uf * columnScale_) >> 16;
        const std::uint32_t row = rowScale_ - ((vf * rowScale_) >> 16);
        return texels_[column + row * static_cast<std::uint32_t>(textureWidth_)];
    }

    // The RGB565 result of the configuration's combine; the three fields are
    // added, so factors above 1.0 carry into the next field.
    static std::uint32_t combine(std::uint32_t texel, const std::int32_t* v)
    {
        constexpr int cs = Config::ColorSlot;
        if (Config::Texture && !Config::Color)
            return texel;
        if (!Config::Texture && !Config::Color && !Config::Light)
            return 0xFFFF;
        std::uint32_t i = 0;
        if (Config::Light) {
            const std::int32_t level = v[Config::IntensitySlot] >> 16;
            i = level < 0 ? 0u : level > 255 ? 255u : static_cast<std::uint32_t>(level);
        }
        if (!Config::Color) {
            const std::uint32_t e = i * 255;
            return ((e >> 11) << 11) + ((e >> 10) << 5) + (e >> 11);
        }
        const std::uint32_t r = static_cast<std::uint32_t>(v[cs]);
        const std::uint32_t g = static_cast<std::uint32_t>(v[cs + 1]);
        const std::uint32_t b = static_cast<std::uint32_t>(v[cs + 2]);
        if (Config::Texture) {
            const std::uint32_t r8 = (texel >> 11) << 3;
            const std::uint32_t g8 = (texel >> 3) & 0xFC;
            const std::uint32_t b8 = (texel & 0x1F) << 3;
            if (!Config::Light)
                return (((r8 * r) >> 19) << 11) + (((g8 * g) >> 18) << 5) + ((b8 * b) >> 19);
            const std::uint32_t rl = (r8 * r) >> 16, gl = (g8 * g) >> 16, bl = (b8 * b) >> 16;
            return (((rl * i) >> 11) << 11) + (((gl * i) >> 10) << 5) + ((bl * i) >> 11);
        }
        if (!Config::Light)
            return (((r * 255) >> 19) << 11) + (((g * 255) >> 18) << 5) + ((b * 255) >> 19);
        const std::uint32_t r8 = (r * 255) >> 16, g8 = (g * 255) >> 16, b8 = (b * 255) >> 16;
        return (((r8 * i) >> 11) << 11) + (((g8 * i) >> 10) << 5) + ((b8 * i) >> 11);
    }

private:
    std::uint16_t* colour_;
    std::uint16_t* depth_;
    std::int32_t pitch_;
    const std::uint16_t* texels_;
    std::int32_t textureWidth_;
    std::uint32_t columnScale_;
    std::uint32_t rowScale_;
    std::uint32_t key_;
    bool keyOn_;
};

} // namespace swr
