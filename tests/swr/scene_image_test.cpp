// The benchmark's scenes must keep their pixels exactly: each frame's colour
// and depth buffers against checksums of the frames the renderer drew when
// the table was made. The textured-coloured frames are kept as pictures in
// tests/swr/scene_frames for viewing; set VO2V_SCENE_FRAMES to a folder to
// have every frame written there (a frame that fails is written to the
// working folder, and its row printed for the table).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/swr_scenes.h"
#include "sim/png_capture.h"

namespace {

using swr_scenes::Scene;

struct Frame {
    const char* name;
    Scene scene;
    int pipeline;
    int frame;
    std::uint64_t colour;
    std::uint64_t depth;
};

std::uint64_t Fnv1a(const std::vector<std::uint16_t>& words)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint16_t w : words)
        for (int shift = 0; shift < 16; shift += 8) {
            h ^= (w >> shift) & 0xff;
            h *= 1099511628211ull;
        }
    return h;
}

const Frame Frames[] = {
#include "tests/swr/scene_frames/checksums.inc"
};

TEST(SceneImages, EveryBenchmarkSceneKeepsItsPixels)
{
    const char* keep = std::getenv("VO2V_SCENE_FRAMES");
    for (const Frame& f : Frames) {
        SCOPED_TRACE(f.name);
        swr_scenes::SceneRun run(f.scene, f.pipeline);
        run.frame(f.frame);
        const std::uint64_t colour = Fnv1a(run.screen.display);
        const std::uint64_t depth = Fnv1a(run.screen.depth);
        if (keep)
            sim::WriteRgb565Png(std::string(keep) + "/" + f.name + ".png", run.screen.display.data(),
                                swr_scenes::Width, swr_scenes::Height);
        EXPECT_EQ(colour, f.colour);
        EXPECT_EQ(depth, f.depth);
        if (colour != f.colour || depth != f.depth) {
            std::printf("{\"%s\", Scene::?, %d, %d, 0x%016llxull, 0x%016llxull},\n", f.name, f.pipeline, f.frame,
                        static_cast<unsigned long long>(colour), static_cast<unsigned long long>(depth));
            sim::WriteRgb565Png(std::string(f.name) + ".png", run.screen.display.data(), swr_scenes::Width,
                                swr_scenes::Height);
        }
    }
}

} // namespace
