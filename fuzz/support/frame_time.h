// Frames at no cost for the targets that run FLIPSCREEN on the simulated
// hand-held's virtual clock. There a flip would poll the clock microsecond by
// microsecond, first until the vertical-sync bit rises and then until the
// frame's deadline, some 20,000 polls a frame.
#pragma once

// Moves the virtual clock on as if the frame's drawing had taken a frame
// period: to a little before the first rise of the vertical-sync bit at
// least one period from now (and past the frame's deadline), so that the
// next flip finds its deadline gone and the bit about to rise.
void SpendFramePeriod();
