// The runtime started once for the targets that run BASIC commands: the
// singletons of start-up (graphics device, input, mixer and sound slots,
// network session, 3D scene, archives) made in start-up's order on the
// simulated hand-held, headless, silent and on its virtual clock, with the
// built-in font and the scratch folder as the working directory. Unlike
// start-up it registers no ending sequence for the process's exit.
#pragma once

void StartHeadlessRuntimeOnce();
