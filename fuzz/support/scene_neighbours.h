// The files a fuzzed scene can name, written once into the scratch folder:
// a.kvx (a text model of two frames), b.kvx (the same model saved binary),
// t.bmp and t.png (2 × 2 pictures).
#pragma once

void WriteSceneNeighboursOnce();
