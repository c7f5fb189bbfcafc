#pragma once
// The rasterizer classes: the interface through which the geometry stage
// draws, the base that holds the clip rectangle and the selected point and
// line routines, and the one concrete rasterizer that adds the triangle
// routine. The routines themselves are the pixel pipelines, one instance per
// ShaderConfig, in swr/pipelines/.
#include <cstdint>

#include "swr/vertex.h"

namespace swr {

class IRasterizer {
public:
    virtual ~IRasterizer() = default;
    virtual int varyingCount() const = 0;
    virtual void setClipRect(int x, int y, int w, int h) = 0;
    virtual void drawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) = 0;
    virtual void drawLine(const ClipVertex& a, const ClipVertex& b) = 0;
    virtual void drawPoint(const ClipVertex& v) = 0;
};

// One scan-line edge of a triangle on the perspective path, and the plane
// gradients of its values (16.16 per pixel right and per row down).
struct SpanGradients {
    std::int32_t dInvWdx;
    std::int32_t dZdx;
    std::int32_t dVaryingOverWdx[8];
    std::int32_t dInvWdy;
    std::int32_t dZdy;
    std::int32_t dVaryingOverWdy[8];
};

struct TriangleEdge {
    std::int32_t x;          // pixel column of the span's first pixel (left) or its end (right)
    std::int32_t xStep;      // floor(16·dx / 16·dy)
    std::int32_t xRemStep;   // remainder of that division
    std::int32_t xDenom;     // 16·dy
    std::int32_t xError;     // running remainder, 0 <= xError < xDenom
    std::int32_t y;          // pixel row
    std::int32_t count;      // rows left on the edge
    std::int32_t invW;       // 1/w at (x, y)
    std::int32_t z;          // depth value at (x, y)
    std::int32_t varyingsOverW[8];
    std::int32_t invWStep;
    std::int32_t zStep;
    std::int32_t varyingOverWSteps[8];
    const SpanGradients* gradients;
};

class RasterizerTemplateShaderBase : public IRasterizer {
public:
    using LineRoutine = void (RasterizerTemplateShaderBase::*)(const ClipVertex&, const ClipVertex&);
    using PointRoutine = void (RasterizerTemplateShaderBase::*)(const ClipVertex&);

    int varyingCount() const override { return varyings; }
    void setClipRect(int x, int y, int w, int h) override;
    void drawLine(const ClipVertex& a, const ClipVertex& b) override
    {
        if (lineRoutine)
            (this->*lineRoutine)(a, b);
    }
    void drawPoint(const ClipVertex& v) override
    {
        if (pointRoutine)
            (this->*pointRoutine)(v);
    }

    template <class Config>
    void rasterizePoint(const ClipVertex& v);
    template <class Config>
    void rasterizeLine(const ClipVertex& from, const ClipVertex& to);

    // Size of the buffers drawn into: the clip rectangle never leaves them.
    void setBounds(int width, int height);

    // Clip rectangle in pixels, maxima exclusive: the last requested
    // rectangle, clamped at 0 and cut to the bounds.
    std::int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // A row y is skipped when ((y + scanLineOffset) & scanLineMask) != 0.
    std::int32_t scanLineOffset = 0, scanLineMask = 0;
    std::int32_t varyings = 0;
    LineRoutine lineRoutine = nullptr;
    PointRoutine pointRoutine = nullptr;

    // Whether row y is inside the clip rectangle and passes the scan-line test.
    bool rowVisible(std::int32_t y) const
    {
        return y >= ymin && y < ymax && (static_cast<std::int32_t>(static_cast<std::uint32_t>(y) +
                                                                   static_cast<std::uint32_t>(scanLineOffset)) &
                                         scanLineMask) == 0;
    }

protected:
    void updateClipRect();

    std::int32_t requestX = 0, requestY = 0, requestW = 0, requestH = 0;
    std::int32_t boundWidth = 0, boundHeight = 0;
};

class RasterizerSubdivAffine : public RasterizerTemplateShaderBase {
public:
    using TriangleRoutine = void (RasterizerSubdivAffine::*)(const ClipVertex&, const ClipVertex&,
                                                             const ClipVertex&);

    void drawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) override
    {
        if (triangleRoutine)
            (this->*triangleRoutine)(a, b, c);
    }

    // The caller hands the vertices over in the order whose doubled signed
    // area (c.y − a.y)(a.x − b.x) − (a.y − b.y)(c.x − a.x) is positive.
    template <class Config>
    void rasterizeTriangle(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2);

    // Fills one scan line of a triangle with perspective-correct varyings.
    template <class Config>
    static void fillSpanSubdiv(const TriangleEdge& left, const TriangleEdge& right, std::int32_t xmin,
                               std::int32_t xmax);

    TriangleRoutine triangleRoutine = nullptr;
    bool subdivide = true;              // cleared by swr::Reset
    std::int32_t subdivideThreshold = 0; // doubled area from which spans are subdivided
};

// The routines of every pipeline, indexed by ShaderConfig::Index.
RasterizerSubdivAffine::TriangleRoutine TriangleRoutineFor(int configIndex);
RasterizerTemplateShaderBase::LineRoutine LineRoutineFor(int configIndex);
RasterizerTemplateShaderBase::PointRoutine PointRoutineFor(int configIndex);

} // namespace swr
