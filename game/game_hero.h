// The hero's movement on the tile map: walking, climbing, jumping, falling,
// every step tried and taken back when it collides with the map.
#pragma once

// How many of the nine sample points around the hero lie in cells that are
// not passable; records HeroCellAbove, HeroCellBelow and HeroColumn.
double CollideHeroWithMap();
// One pixel of walking or climbing; dx and dy are -1, 0 or 1.
void MoveHero(double dx, double dy);
// Reads the keys once per frame: starts jumps, moves the hero, opens the
// pause menu.
void HandleHeroInput();
// One frame of a running jump.
void UpdateHeroJump();
// One frame of falling.
void ApplyGravity();
// The hero's move at the start of a frame: one step of the running jump, or
// gravity, after which a hero found standing on a cell that is not passable
// may jump again.
void UpdateHeroFrame();
// The sprite that shows the hero now.
double HeroSprite();
