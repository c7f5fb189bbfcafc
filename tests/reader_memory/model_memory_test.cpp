// Model and scene readers on hostile small files: what they allocate stays
// within a stated multiple of what the files can describe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/upper_memory.h"
#include "scene3d/kvx_text.h"
#include "scene3d/mesh_object.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/scene_file.h"
#include "swr/front_end.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/reader_memory/allocation_counter.h"
#include "tests/scene3d/kvx_loading.h"
#include "tests/swr/render_target.h"
#include "tests/support/temp_dir.h"

namespace {

using allocation_counter::PeakOf;

void WriteText(const std::string& path, const std::string& text) {
    fixtures::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A loaded model holds at most this much for each vertex of its mesh: the
// packed vertex; up to three triangle corners, copied for the first frame
// and recorded for drawing with the recorded list's shared view (and the
// search for it on the way); the unpacked vertices of a text model on the way.
constexpr int64_t kBytesPerMeshVertex = 1280;

// Loads a model and builds what drawing it needs, as loading a slot does.
int64_t PeakOfLoading(const std::string& path, int expected) {
    return PeakOf([&] {
        MeshObjectX object;
        EXPECT_EQ(LoadKvxPrinting(object, path), expected);
        object.buildTriangles();
        object.computeBounds();
    });
}

// One polygon of `corners` corners in `frames` frames that list no vertex.
std::string EmptyFramesModel(int corners, int frames) {
    std::string text = "KVXA 1.0 0 1 0 0 0 " + std::to_string(corners);
    for (int i = 0; i < corners; ++i) text += " 0 0";
    text += " " + std::to_string(frames);
    for (int i = 0; i < frames; ++i) text += " 0";
    return text;
}

// Saves a binary model of one white strip through `vertices` vertices; the
// saving's result.
int SaveStrip(const std::string& path, int vertices) {
    MeshObjectX strip;
    strip.palette.append(BreakStrip);
    strip.palette.append(0x00FFFFFFu);
    strip.groups.append(VertexGroup());
    for (int k = 0; k < vertices; ++k) {
        PackedVertex vertex;
        vertex.x = uint8_t(k);
        vertex.y = uint8_t(k * 7);
        vertex.paletteIndex = k == 0 ? 0 : 1;
        strip.groups.data[0].packed.append(vertex);
    }
    return strip.saveKvx(path.c_str());
}

TEST(ModelMemory, KvxTextModelsBecomeNoMoreVerticesThanTheirBytesAllow) {
    TempDir dir("model_memory");
    const struct {
        int corners, frames, result;
    } cases[] = {{2000, 1999, 0}, {1500, 64, 0}, {1500, 16, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string text = EmptyFramesModel(c.corners, c.frames);
        WriteText(dir / "model.kvx", text);
        const int64_t peak = PeakOfLoading(dir / "model.kvx", c.result);
        EXPECT_LE(peak, kBytesPerMeshVertex * KvxTextModel::kMaxMeshVerticesPerFileByte * int64_t(text.size()));
    }
}

TEST(ModelMemory, KvxBinaryCountsAreCheckedAgainstTheBytesLeft) {
    TempDir dir("model_memory");
    // A binary model holds 5 bytes a vertex.
    constexpr int64_t kBytesPerFileByte = kBytesPerMeshVertex / 5;
    ASSERT_EQ(SaveStrip(dir / "strip.kvx", 3000), 1);
    const std::vector<uint8_t> good = fixtures::ReadBytes(dir / "strip.kvx");
    // Counts of groups, palette and coordinates at 12..23; the first group's
    // vertex count after the two palette entries.
    const auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int result;
    } cases[] = {
        {"a strip of 3000", good, 1},
        {"2^31 - 1 groups", patched(12, 0x7FFFFFFF), 0},
        {"2^31 - 1 palette entries", patched(16, 0x7FFFFFFF), 0},
        {"2^31 - 1 coordinates", patched(20, 0x7FFFFFFF), 0},
        {"2^31 - 1 vertices", patched(32, 0x7FFFFFFF), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteBytes(dir / "model.kvx", c.file);
        EXPECT_LE(PeakOfLoading(dir / "model.kvx", c.result), kBytesPerFileByte * int64_t(c.file.size()));
    }
}

// Loading a model into a slot again gives back what the model before it
// held, its renderer meshes included: a thousand loads and draws into one
// slot hold no more at their peak than one does.
TEST(ModelMemory, ReloadingOneSlotAThousandTimesKeepsThePeakFlat) {
    TempDir dir("model_memory");
    ASSERT_EQ(SaveStrip(dir / "strip.kvx", 1500), 1);
    RenderTarget target;
    // The strip lies in the square 0..255 of the plane z = 0.
    swr::Perspective(60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
    swr::LoadIdentity();
    swr::LookAt(128, 128, 300, 128, 128, 0, 0, 1, 0);
    swr::CullFace(0);
    Rainbows3D scene(nullptr);
    const std::string path = dir / "strip.kvx";
    auto loadAndDraw = [&] {
        ASSERT_EQ(scene.loadObject(path.c_str(), 1, nullptr), 1);
        const MeshObjectX& part = scene.objectSlots.data[1].meshes.data[0];
        ASSERT_EQ(part.renderMeshes.count, 1);
        swr::DrawMeshes(part.renderMeshes.data[0], 1);
    };
    testing::internal::CaptureStdout();
    loadAndDraw();  // the renderer's own arrays take their sizes
    const int64_t one = PeakOf(loadAndDraw);
    const int64_t thousand = PeakOf([&] {
        for (int i = 1; i < 1000; ++i) loadAndDraw();
    });
    testing::internal::GetCapturedStdout();
    EXPECT_GT(one, 0);
    EXPECT_LE(thousand, one + 16 * 1024);
    EXPECT_EQ(swr::GlobalState().meshes.size(), 1u);
    int drawn = 0;
    for (int i = 0; i < RenderTarget::Width * RenderTarget::Height; ++i) drawn += target.colour()[i] != 0;
    EXPECT_GT(drawn, 1000);
    EXPECT_TRUE(target.guardsIntact());
}

// A scene describes at most MaxSceneVertices, however often it names a
// model; loading may hold one more model on the way, and each object kept
// has its renderer meshes, which take up to 1 MB whatever they hold.
TEST(ModelMemory, ScenesNamingOneModelManyTimesStopAtTheirVertexLimit) {
    InitUpperMemory();
    TempDir dir("model_memory");
    constexpr int kVertices = 120000;
    {
        // Every vertex a break code: much to hold, nothing to draw.
        MeshObjectX model;
        model.palette.append(BreakFan);
        model.groups.append(VertexGroup());
        model.groups.data[0].packed.reserve(kVertices);
        model.groups.data[0].packed.count = kVertices;
        ASSERT_EQ(model.saveKvx((dir / "big.kvx").c_str()), 1);
    }
    std::string scene = ";KVW\n[objects]\ncount=12\n";
    for (int k = 1; k <= 12; ++k) scene += std::to_string(k) + "=big.kvx\n";
    WriteText(dir / "scene.kvw", scene);
    const int64_t peak = PeakOf([&] {
        ObjectSlot slot;
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadSceneFile((dir / "scene.kvw").c_str(), slot, 0), 1);
        testing::internal::GetCapturedStdout();
    });
    constexpr int64_t kRendererBytesPerObject = 1 << 20;
    EXPECT_LE(peak, (MaxSceneVertices + kVertices) * int64_t(sizeof(PackedVertex)) * 11 / 10 +
                        MaxSceneVertices / kVertices * kRendererBytesPerObject);
}

}  // namespace
