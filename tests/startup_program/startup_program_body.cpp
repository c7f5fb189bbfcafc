// The program body the start-up tests run. It reports what the start-up left
// for it, keeps the frame on display as "loading_frame.raw", and then ends
// the way its first command-line word asks:
//   end     END
//   error   an array index out of range, with the end report switched on
//   files   INI, data-line and channel output left pending in the folder
//           "work", then END
//   copy    "big.src" copied over "big.dat", then END
//   return  back to the caller, which ends the program

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/debug_output.h"
#include "core/error_state.h"
#include "core/maths_functions.h"
#include "core/number_array.h"
#include "files/bundle_archive.h"
#include "files/channel_commands.h"
#include "files/file_commands.h"
#include "files/ini_file.h"
#include "files/line_file_cache.h"
#include "game/main_program.h"
#include "graphics/opengl_rainbows.h"
#include "network/net_session.h"
#include "platform/sound_mixer.h"
#include "platform/vo2v_input.h"
#include "scene3d/rainbows3d.h"
#include "sim/harness.h"

namespace {

const char* Held(const void* object) { return object != nullptr ? "held" : "released"; }

// What the shut-down left, seen at exit (after the ending sequence).
void ReportObjectsAtExit() {
    std::printf("at exit: device %s, input %s, slots %s, mixer %s, session %s, archives %s %s, scene %s\n",
                Held(DeviceInstance), Held(InputInstance), Held(SoundSlots), Held(MixerInstance),
                Held(NetSessionInstance), Held(SecondaryArchive), Held(PrimaryArchive), Held(Scene3DInstance));
}

void KeepShownFrame() {
    sim::AdvanceClock(20000);  // past the next refresh
    const std::vector<uint16_t> frame = sim::ShownFrame();
    FILE* out = std::fopen("loading_frame.raw", "wb");
    if (out == nullptr) return;
    std::fwrite(frame.data(), sizeof frame[0], frame.size(), out);
    std::fclose(out);
}

// The first word after the program's own name.
std::string Mode() {
    const std::string line = CommandLine.cStr();
    const size_t start = line.find(' ') + 1;
    return line.substr(start, line.find(' ', start) - start);
}

}  // namespace

void MainProgram() {
    std::printf("body: command line [%s]\n", COMMANDLINE_S().cStr());
    std::printf("body: error state %g %g %g\n", ErrorValue, ErrorLine, CurrentLine);
    const double first = RND(1000000);
    const double second = RND(1000000);
    std::printf("body: random %.0f %.0f\n", first, second);
    std::printf("body: objects device %s, input %s (pointer %d), slots %s, mixer %s, session %s, archives %s %s, "
                "scene %s\n",
                Held(DeviceInstance), Held(InputInstance), InputInstance ? InputInstance->pointerVisible : -1,
                Held(SoundSlots), Held(MixerInstance), Held(NetSessionInstance), Held(SecondaryArchive),
                Held(PrimaryArchive), Held(Scene3DInstance));
    KeepShownFrame();
    std::atexit(ReportObjectsAtExit);

    const std::string mode = Mode();
    if (mode == "end") {
        END();
    } else if (mode == "error") {
        DebugOutput = 1;
        NumberArray numbers;
        numbers.dim(3);
        *numbers.at(3) = 1;
    } else if (mode == "files") {
        // From a folder of its own, which the ending leaves for the
        // executable's.
        mkdir("work", 0755);
        if (chdir("work") != 0) std::puts("body: no work folder");
        OPENINI("game.ini");
        INIWRITE("S", "k", "v");
        PUTDATALINE("data.txt", 1, "line");
        OPENFILE(0, "channel.txt", 0);
        WRITESTRING(0, "buffered");
        END();
    } else if (mode == "copy") {
        COPYFILE("big.src", "big.dat");
        std::puts("body: goes on");
        END();
    }
    std::puts("body: returns");
}
