#pragma once
// Pixel art from text: a palette file maps characters to colours, and a sheet
// file draws the cells of a sprite sheet as character grids.
//
// Sheet file:
//   sheet <name> <columns>x<rows> <cell width>x<cell height>
//   cell <index> [label]        followed by one line of characters per pixel row
//   cell <index> mirror <other> the other cell flipped left to right
// Blank lines and lines starting with '#' between cells are ignored; '.' is a
// transparent pixel.
#include <map>
#include <string>

#include "tools/content/picture.h"

using Palette = std::map<char, Rgba>;

// Reads "<char> RRGGBB" lines; false with a message on stderr when malformed.
bool loadPalette(const std::string& path, Palette& out);

struct SpriteSheet {
  std::string name;
  int columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
  Picture picture;

  Picture cell(int index) const {
    return picture.crop((index % columns) * cellWidth, (index / columns) * cellHeight, cellWidth, cellHeight);
  }
  void setCell(int index, const Picture& art) {
    const int x = (index % columns) * cellWidth, y = (index / columns) * cellHeight;
    for (int j = 0; j < cellHeight; ++j)
      for (int i = 0; i < cellWidth; ++i) picture.set(x + i, y + j, art.at(i, j));
  }
};

// Reads a sheet file; false with a message on stderr (naming the line) when
// it is malformed or uses a character the palette lacks.
bool loadSpriteSheet(const std::string& path, const Palette& palette, SpriteSheet& out);
