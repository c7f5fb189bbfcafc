// A font picture (BMP or else PNG) cut into glyphs, then every character
// drawn.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/open_screen.h"
#include "fuzz/support/scratch_files.h"
#include "graphics/bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    OpenScreenOnce();
    const std::string path = WriteScratchFile("font.pic", data, size);
    BitmapFont font;
    if (font.loadFile(path.c_str(), 0xFF00FF) == 1) {
        char text[256];
        for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
        text[255] = '\0';
        font.drawText(text, -4, 3);
    }
    return 0;
}
