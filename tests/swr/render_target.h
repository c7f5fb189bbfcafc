/*
 * Owns colour and depth storage padded on both sides with Guard entries of Canary, and binds the
 * interior to the renderer through swr::Reset. Tests draw, read results with pixel and depthAt,
 * and call guardsIntact to check that nothing was written outside the Width×Height interior.
 */
#pragma once
// A 320×240 colour and depth buffer pair bound to the renderer, with guard
// zones around both buffers that must stay untouched.
#include <cstdint>
#include <vector>

#include "swr/front_end.h"
#include "swr/render_state.h"

class RenderTarget {
public:
    static constexpr int Width = 320;
    static constexpr int Height = 240;
    static constexpr int Guard = 8192;
    static constexpr std::uint16_t Canary = 0xA5A5;

    // Both stores start filled with Canary; reset then clears only the interior, so the guard
    // zones keep the canary.
    RenderTarget()
        : colourStore_(Width * Height + 2 * Guard, Canary), depthStore_(Width * Height + 2 * Guard, Canary)
    {
        reset();
    }

    // Skips the leading guard, so index 0 is the top-left pixel.
    std::uint16_t* colour() { return colourStore_.data() + Guard; }
    std::uint16_t* depth() { return depthStore_.data() + Guard; }

    // Binds the buffers afresh: whole-screen viewport, no texture, depth
    // buffer empty (0xFFFF), colour buffer 0.
    void reset()
    {
        swr::Reset(colour(), depth(), Width, Height);
        swr::Viewport(0, 0, Width, Height);
        swr::BindTexture(nullptr, 0, 0);
        clear(0, 0xFFFF);
    }

    void clear(std::uint16_t c, std::uint16_t d)
    {
        for (int i = 0; i < Width * Height; ++i) {
            colour()[i] = c;
            depth()[i] = d;
        }
    }

    // Row-major, so (x, y) is at x + y * Width; x and y must lie on screen.
    std::uint16_t pixel(int x, int y) { return colour()[x + y * Width]; }
    std::uint16_t depthAt(int x, int y) { return depth()[x + y * Width]; }

    bool guardsIntact() const
    {
        for (int i = 0; i < Guard; ++i) {
            // The i-th entry of the trailing guard, just past the interior.
            const int tail = Guard + Width * Height + i;
            if (colourStore_[i] != Canary || depthStore_[i] != Canary || colourStore_[tail] != Canary ||
                depthStore_[tail] != Canary)
                return false;
        }
        return true;
    }

private:
    std::vector<std::uint16_t> colourStore_;
    std::vector<std::uint16_t> depthStore_;
};

inline swr::ClipVertex ScreenVertex(std::int32_t x, std::int32_t y, std::int32_t z = 0x10000,
                                    std::int32_t w = 0x10000)
{
    swr::ClipVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
}
