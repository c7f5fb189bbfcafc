// The game's records, each held in a TypedArray. A freshly dimensioned array
// holds every element at these values.
#pragma once

#include "core/dyn_string.h"

// One kind of map cell: how the hero and the worms treat it and how it looks.
struct TileKind {
    double passable = 0;   // 1: the hero may overlap the cell
    double sprite = 0;     // drawn for the cell
    double climbable = 0;  // 1: a ladder
    double open = 0;       // 1: gravity pulls through it and worms walk through it
    double height = 24;    // cell height in pixels
    double width = 24;     // cell width in pixels
};

// An apple (items 0..4) or the key (item 5).
struct Item {
    double sprite = 20;  // first picture of the animation
    double x = 0;        // top-left corner of the 12 x 12 picture
    double y = 0;
    double frame = 0;  // animation phase added to the sprite
    double taken = 0;  // 1 once collected
};

struct Worm {
    double x = 0;       // top-left corner of the 24 x 12 picture
    double y = 0;
    double sprite = 0;  // 33 moving right, 30 moving left
    double active = 0;  // 1 when the worm takes part in the level
    double frame = 0;   // animation phase added to the sprite
};

// One segment of the firework figure.
struct Spark {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double colour = 0;
};

struct HighScoreEntry {
    DynString name;     // ten characters, padded with "."
    double level = 0;   // levels completed when the game ended
    double score = 0;
};
