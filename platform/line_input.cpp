/*
 * Edits a line of text over the current screen. INPUT saves the screen into slot 3, then runs one
 * frame per pass. Each frame reads one key character, redraws the saved screen, draws the text
 * with an underscore while the cursor is shown, and flips the screen. The numeric form and the
 * file-name prompt both wrap the text editor.
 */
#include "platform/line_input.h"

#include <cstdlib>

#include "core/frame_commands.h"
#include "core/number_conversion.h"
#include "graphics/drawing_commands.h"
#include "graphics/opengl_rainbows.h"
#include "platform/vo2v_input.h"

namespace {

constexpr int EditorScreenSlot = 3;
constexpr int LineEnd = 10;
constexpr int Backspace = 8;
constexpr int BlinkFrames = 20;  // the cursor changes after 21 idle frames

}  // namespace

void INPUT(DynString& text, double x, double y) {
    OpenGLRainbows* device = DeviceInstance;
    if (!device || !InputInstance) return;
    device->grabScreenSlot(EditorScreenSlot);
    device->drawScreenSlot(EditorScreenSlot);
    device->drawText(CurrentFont, text.cStr(), static_cast<float>(x), static_cast<float>(y));
    FLIPSCREEN();

    // The loop's positions are truncated to whole pixels, while the first draw used the
    // untruncated x and y.
    const double left = TruncateToInt(x), top = TruncateToInt(y);
    bool cursorShown = false;
    int idleFrames = 0;
    // The program may end inside FLIPSCREEN (the quit combination), which
    // takes the device and the input away.
    while (DeviceInstance && InputInstance) {
        const int c = InputInstance->nextKeyChar();
        if (c == LineEnd) break;
        if (c == Backspace) {
            // Backspace on an empty text does nothing.
            if (text.length > 0) text.truncateAt(static_cast<int>(text.length) - 1);
        } else if (c != 0) {
            const char character[2] = {static_cast<char>(c), '\0'};
            text += character;
        } else if (++idleFrames > BlinkFrames) {
            idleFrames = 0;
            cursorShown = !cursorShown;
        }
        DeviceInstance->drawScreenSlot(EditorScreenSlot);
        DynString shown(text);
        if (cursorShown) shown += "_";
        DRAWTEXT(shown, left, top);
        FLIPSCREEN();
    }
    // The slot is released only if the device still exists.
    if (DeviceInstance) DeviceInstance->releaseScreenSlot(EditorScreenSlot);
}

void INPUT(double& value, double x, double y) {
    DynString text;
    INPUT(text, x, y);
    // strtod reads the leading number: "12abc" gives 12, and "" or "abc" give 0.
    value = std::strtod(text.cStr(), nullptr);
}

DynString PROMPTFILENAME_S() {
    DynString text("File:");
    INPUT(text, 0, 100);
    return text;
}
