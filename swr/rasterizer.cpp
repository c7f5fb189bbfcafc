/*
 * Recomputes the clip rectangle whenever either the requested rectangle or the buffer bounds
 * change, so the two setters may be called in any order.
 */
#include "swr/rasterizer.h"

#include <cstdint>

namespace swr {

void RasterizerTemplateShaderBase::setClipRect(int x, int y, int w, int h)
{
    requestX = x;
    requestY = y;
    requestW = w;
    requestH = h;
    updateClipRect();
}

void RasterizerTemplateShaderBase::setBounds(int width, int height)
{
    boundWidth = width > 0 ? width : 0;
    boundHeight = height > 0 ? height : 0;
    updateClipRect();
}

void RasterizerTemplateShaderBase::updateClipRect()
{
    auto clamp = [](std::int64_t v, std::int64_t bound) {
        return static_cast<std::int32_t>(v < 0 ? 0 : (v > bound ? bound : v));
    };
    xmin = clamp(requestX, boundWidth);
    ymin = clamp(requestY, boundHeight);
    // Summed in 64 bits so x + w cannot overflow; x = 10, w = 500 and width 320 give xmax 320.
    xmax = clamp(static_cast<std::int64_t>(requestX) + requestW, boundWidth);
    ymax = clamp(static_cast<std::int64_t>(requestY) + requestH, boundHeight);
}

} // namespace swr
