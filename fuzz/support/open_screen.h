// The simulated display opened once for the targets that draw: 320 × 240,
// the whole screen as viewport.
#pragma once

void OpenScreenOnce();
