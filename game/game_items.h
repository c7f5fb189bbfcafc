// Apples, the key, the door and the worms of a level.
#pragma once

// Draws the apples not yet taken and, once none is left, the key; moves
// their animation on.
void DrawItems();
// Picks up apples and the key, adds the score, shows the door once the key
// is taken and sets LevelDone when the hero reaches it.
void CollectApples();
void DrawWorms();
// Moves every active worm one pixel and turns it at cells that are not open.
void MoveWorms();
// 1 when the hero's picture touches an active worm's picture, else 0.
double CheckHeroDeath();
