/*
 * Opens the simulated screen at 320 × 240 with blend 0, only on the first call.
 */
#include "fuzz/support/open_screen.h"

#include "platform/vo2v_screen.h"

void OpenScreenOnce() {
    static bool open = false;
    if (open) return;
    ScreenInstance.openHardware(0, 320, 240, 0);
    ScreenInstance.setBlend(0);
    open = true;
}
