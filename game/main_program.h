// The game's program body: everything the BASIC program does between the
// runtime start-up and its END.
#pragma once

void MainProgram();
