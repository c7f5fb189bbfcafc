/*
 * Parses the palette and sprite-sheet text formats into colours and a sheet picture. The palette
 * is loaded first and passed in. loadSpriteSheet looks up each non-'.' character in it and sets
 * the pixel at that cell's place in the grid. In the sheet parser, cell and row decide whether the
 * next line is a pixel row or a command.
 */
#include "tools/content/sprite_sheet.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool loadPalette(const std::string& path, Palette& out) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "%s: cannot open\n", path.c_str());
    return false;
  }
  out.clear();
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    if (line.empty() || line[0] == '#') continue;
    unsigned rgb = 0;
    char name = 0;
    // '.' is refused as a name because sheets use it for transparency; a repeated name replaces
    // the earlier colour.
    if (sscanf(line.c_str(), "%c %x", &name, &rgb) != 2 || name == '.' || rgb > 0xFFFFFF) {
      fprintf(stderr, "%s:%d: expected '<character> RRGGBB'\n", path.c_str(), lineNo);
      return false;
    }
    out[name] = opaqueColour(rgb);
  }
  return true;
}

bool loadSpriteSheet(const std::string& path, const Palette& palette, SpriteSheet& out) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "%s: cannot open\n", path.c_str());
    return false;
  }
  auto fail = [&](int lineNo, const std::string& why) {
    fprintf(stderr, "%s:%d: %s\n", path.c_str(), lineNo, why.c_str());
    return false;
  };
  std::string line;
  int lineNo = 0, cell = -1, row = 0;
  bool haveSheet = false;
  while (std::getline(in, line)) {
    ++lineNo;
    // Inside a cell, every line is a pixel row, even one that is blank or starts with '#'.
    if (cell >= 0 && row < out.cellHeight) {
      if (int(line.size()) != out.cellWidth) return fail(lineNo, "expected " + std::to_string(out.cellWidth) + " pixels");
      // Cell 6 of a 4-column sheet of 16 x 16 cells starts at x0 = 32, y0 = 16.
      const int x0 = (cell % out.columns) * out.cellWidth, y0 = (cell / out.columns) * out.cellHeight;
      for (int x = 0; x < out.cellWidth; ++x) {
        const char c = line[size_t(x)];
        // '.' leaves the pixel as it is, which is transparent unless something was drawn there
        // before.
        if (c == '.') continue;
        const auto colour = palette.find(c);
        if (colour == palette.end()) return fail(lineNo, std::string("colour '") + c + "' is not in the palette");
        out.picture.set(x0 + x, y0 + row, colour->second);
      }
      ++row;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "sheet") {
      char by1 = 0, by2 = 0;
      // For "4x3", reading the int stops at the 'x', which the following char read then takes.
      words >> out.name >> out.columns >> by1 >> out.rows >> out.cellWidth >> by2 >> out.cellHeight;
      if (!words || by1 != 'x' || by2 != 'x' || out.columns <= 0 || out.rows <= 0 || out.cellWidth <= 0 ||
          out.cellHeight <= 0)
        return fail(lineNo, "expected 'sheet <name> <columns>x<rows> <width>x<height>'");
      out.picture = Picture(out.columns * out.cellWidth, out.rows * out.cellHeight);
      haveSheet = true;
    } else if (word == "cell" && haveSheet) {
      words >> cell;
      if (!words || cell < 0 || cell >= out.columns * out.rows) return fail(lineNo, "no such cell");
      std::string label;
      int other = -1;
      if (words >> label && label == "mirror") {
        if (!(words >> other) || other < 0 || other >= out.columns * out.rows)
          return fail(lineNo, "expected 'cell <index> mirror <other>'");
        // The other cell is copied as it stands at this point, so it must be drawn earlier in the
        // file.
        out.setCell(cell, out.cell(other).mirrored());
        // Setting cell to -1 makes the following lines commands again.
        cell = -1;
      } else {
        row = 0;
      }
    } else {
      return fail(lineNo, "expected 'sheet' first, then 'cell' blocks");
    }
  }
  if (cell >= 0 && row < out.cellHeight) return fail(lineNo, "the last cell is cut short");
  if (!haveSheet) return fail(lineNo, "no 'sheet' line");
  return true;
}
