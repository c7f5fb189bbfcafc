/*
 * Keeps one 320 × 240 copy of the screen in a sprite slot and draws it back.
 */
#include "game/qrn_screen_save.h"

#include "graphics/drawing_commands.h"

double QrnGrabSprite = 100;

double QrnSaveScreen() {
    GRABSPRITE(QrnGrabSprite, 0, 0, 320, 240);
    return 0;
}

double QrnRestoreScreen() {
    DRAWSPRITE(QrnGrabSprite, 0, 0);
    return 0;
}
