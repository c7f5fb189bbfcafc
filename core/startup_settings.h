// The fixed start-up settings, written once by StartProgram before the
// runtime starts, and the application name the start-up stores.
#pragma once

#include "core/dyn_string.h"

extern int ScreenWidth;
extern int ScreenHeight;
extern int FrameRate;
extern int FullScreenSetting;  // non-zero: the device's full-screen flag is set
extern int PointerHidden;      // zero: the input object's pointer shows

// Nothing reads it.
extern DynString ApplicationName;
