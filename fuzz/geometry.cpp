// The renderer's geometry: a fuzzed projection, model-view matrices,
// viewport, culling, depth test and texture, then triangles, strips and fans
// of fuzzed vertices clipped and rasterised into a small 40 × 30 target whose
// buffers are exactly as large as the target (so any write outside is
// caught).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swr/front_end.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// A float of any bits half the time, else a value of a range where the
// geometry is interesting.
float AnyFloat(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return in.ConsumeFloatingPointInRange(-300.0f, 300.0f);
    return in.ConsumeFloatingPoint<float>();
}

void SetProjection(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            swr::Perspective(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in));
            break;
        case 1:
            swr::Frustum(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in));
            break;
        default:
            swr::Ortho(in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>(),
                       in.ConsumeIntegral<int16_t>(), AnyFloat(in), AnyFloat(in));
            break;
    }
}

void SetModelView(FuzzedDataProvider& in) {
    swr::LoadIdentity();
    if (in.ConsumeBool()) {
        swr::LookAt(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in),
                    AnyFloat(in), AnyFloat(in), AnyFloat(in));
    }
    const int matrices = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < matrices; ++i) {
        float m[16];
        for (float& v : m) v = AnyFloat(in);
        swr::MultMatrix(m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<uint16_t> colour(kWidth * kHeight);
    std::vector<uint16_t> depth(kWidth * kHeight, 0xFFFF);
    std::vector<uint16_t> texels(8 * 4, 0x1234);
    swr::Reset(colour.data(), depth.data(), kWidth, kHeight);
    swr::Viewport(in.ConsumeIntegralInRange(-50, 50), in.ConsumeIntegralInRange(-50, 50),
                  in.ConsumeIntegralInRange(-10, 100), in.ConsumeIntegralInRange(-10, 100));
    SetProjection(in);
    SetModelView(in);
    swr::EnableDepthTest(in.ConsumeBool());
    swr::SetColorKey(0x1234, in.ConsumeBool());
    swr::CullFace(in.PickValueInArray({0, swr::FaceFront, swr::FaceBack}));
    swr::BindTexture(in.ConsumeBool() ? texels.data() : nullptr, 8, 4);

    const int mode = in.PickValueInArray({swr::ModeTriangles, swr::ModeTriangleStrip, swr::ModeTriangleFan});
    const int hasZ = in.ConsumeBool();
    const int hasNormals = in.ConsumeBool();
    const int hasTexCoords = in.ConsumeBool();
    const int hasColors = in.ConsumeBool();
    // u and v are always there, used or not.
    const int floatsPerVertex = 2 + hasZ + (hasNormals ? 2 + hasZ : 0) + 2 + (hasColors ? 4 : 0);
    const int given = in.ConsumeIntegralInRange(0, 12);
    std::vector<float> vertices(static_cast<size_t>(given * floatsPerVertex));
    for (float& v : vertices) v = AnyFloat(in);
    // Read last, so that the inputs kept from before keep their meaning: the
    // list given up to four times over (its vertices repeat, and a list drawn
    // at once may share them), and whether it is recorded and drawn as a mesh.
    const int copies = 1 + in.ConsumeIntegralInRange(0, 3);
    const bool recorded = in.ConsumeBool();
    const int count = given * copies;
    std::vector<float> list;
    for (int copy = 0; copy < copies; ++copy) list.insert(list.end(), vertices.begin(), vertices.end());
    if (!recorded) {
        swr::DrawArrays(mode, count, list.data(), hasZ, hasNormals, hasTexCoords, hasColors);
        return 0;
    }
    const int mesh = swr::AddMeshes(1);
    swr::BeginMesh(mesh);
    swr::DrawArrays(mode, count, list.data(), hasZ, hasNormals, hasTexCoords, hasColors);
    swr::EndMesh();
    swr::DrawMeshes(mesh, 1);
    return 0;
}
