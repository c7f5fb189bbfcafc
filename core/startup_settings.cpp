/*
 * Defines the start-up settings, which stay 0 until StartProgram writes them.
 */
#include "core/startup_settings.h"

int ScreenWidth = 0;
int ScreenHeight = 0;
int FrameRate = 0;
int FullScreenSetting = 0;
int PointerHidden = 0;

DynString ApplicationName;
