// Builds every picture of the game under grafica/ from the art sources: the
// sprite sheets from their pixel-art text files (with the animations derived
// from them here), and the screens from scenery drawn by code, the sprites
// and texts in the game's pixel font. Everything uses the one palette.
// Usage: make_pictures <art folder> <grafica output folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/content/glyph_font.h"
#include "tools/content/picture.h"
#include "tools/content/sprite_sheet.h"

namespace {

constexpr int kScreenW = 320, kScreenH = 240;

// Holds the palette, the font and four sprite sheets, and builds each output picture from them.
// load must succeed before writeAll. Every helper looks colours up by character through c(), and
// writeAll rewrites cells of hero_ and items_ before the screens read them.
class Pictures {
 public:
  bool load(const std::string& artDir) {
    // Stops at the first file that fails; the palette comes first because every sheet is checked
    // against it.
    return loadPalette(artDir + "/palette.txt", palette_) && font_.load(artDir + "/pixel_font.txt") &&
           loadSpriteSheet(artDir + "/tiles.txt", palette_, tiles_) &&
           loadSpriteSheet(artDir + "/hero.txt", palette_, hero_) &&
           loadSpriteSheet(artDir + "/worm.txt", palette_, worm_) &&
           loadSpriteSheet(artDir + "/items.txt", palette_, items_);
  }
  bool writeAll(const std::string& outDir);

 private:
  // palette_.at throws std::out_of_range for a character the palette lacks.
  Rgba c(char name) const { return palette_.at(name); }
  // Every text gets a 'k' outline, and above scale 1 a 'k' shadow too; a zero `lower` leaves
  // lowerColour transparent, so the whole glyph takes `colour`.
  TextStyle style(int scale, char colour, char lower = 0) const {
    TextStyle s;
    s.scale = scale;
    s.colour = c(colour);
    if (lower) s.lowerColour = c(lower);
    s.outline = c('k');
    if (scale > 1) s.shadow = c('k');
    return s;
  }

  void animateHero();
  void animateItems();
  Picture bigDigits(const std::string& digits) const;

  void sky(Picture& pic, bool night) const;
  void hills(Picture& pic, int baseY) const;
  void groundRow(Picture& pic, int y) const;
  void panel(Picture& pic, int x, int y, int w, int h, char fill) const;
  void drawScaled(Picture& pic, const Picture& art, int x, int y, int scale) const;
  void appleRow(Picture& pic, int x, int y, int count, int gap) const;

  Picture splash() const;
  Picture title() const;
  Picture menu() const;
  Picture cursor() const;
  Picture levelCaption() const;
  Picture pausePanel() const;
  Picture highScores() const;
  Picture newRecord() const;
  Picture gameOver() const;
  Picture story() const;
  Picture finale() const;

  Palette palette_;
  GlyphFont font_;
  SpriteSheet tiles_, hero_, worm_, items_;
};

// The death animation: the hero spins, turns pale, shrinks and is gone in a
// puff. Cell 15 (the last climbing picture) opens it; cells 16..22 follow.
void Pictures::animateHero() {
  // Works on a copy: 'k' pixels stay, 'h' and 'y' pixels become 'w', and every other opaque pixel
  // becomes 's'.
  auto pale = [&](Picture p) {
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const Rgba px = p.at(x, y);
        if (px.opaque() && px != c('k')) p.set(x, y, px == c('h') || px == c('y') ? c('w') : c('s'));
      }
    return p;
  };
  // Keeps the width and squeezes the picture into its bottom keepRows rows, taking source row y *
  // height / keepRows; for 16 rows and keepRows 6 that gives rows 0, 2, 5, 8, 10 and 13.
  auto squash = [&](const Picture& p, int keepRows) {
    Picture out(p.width(), p.height());
    for (int y = 0; y < keepRows; ++y) {
      const int from = y * p.height() / keepRows;
      for (int x = 0; x < p.width(); ++x) out.set(x, p.height() - keepRows + y, p.at(x, from));
    }
    return out;
  };
  const Picture front = hero_.cell(4);
  hero_.setCell(16, hero_.cell(0));
  hero_.setCell(17, pale(hero_.cell(12)));
  hero_.setCell(18, pale(hero_.cell(8)));
  hero_.setCell(19, pale(front));
  hero_.setCell(20, squash(pale(front), 11));
  hero_.setCell(21, squash(pale(front), 6));
  // Places eight points on an ellipse 5 across and 4 down around (8, 12), alternating 'a' and 'w',
  // then a 'w' centre.
  Picture puff(17, 17);
  for (int i = 0; i < 8; ++i) {
    // The angle steps by 45 degrees; i = 2 rounds to the point (8, 16).
    const double a = i * 3.14159265 / 4;
    puff.set(8 + int(std::lround(5 * std::cos(a))), 12 + int(std::lround(4 * std::sin(a))), c(i % 2 ? 'w' : 'a'));
  }
  puff.set(8, 12, c('w'));
  hero_.setCell(22, puff);
}

// The apple bobs and sparkles over 6 cells; a glint runs along the key over
// 12 cells.
void Pictures::animateItems() {
  // Copied before the loop because frame 0 overwrites cell 0.
  const Picture apple = items_.cell(0);
  // The apple rises one pixel in frames 1 and 2, and the sparkle moves with it.
  const int bob[6] = {0, -1, -1, 0, 0, 0};
  // {-1, -1} marks a frame with no sparkle.
  const int sparkle[6][2] = {{-1, -1}, {-1, -1}, {3, 5}, {3, 5}, {4, 6}, {5, 5}};
  for (int f = 0; f < 6; ++f) {
    Picture p(12, 12);
    // Each frame starts from a fresh transparent 12 x 12 picture; a bob of -1 drops the apple's
    // top row.
    p.blit(apple, 0, bob[f]);
    if (sparkle[f][0] >= 0) p.set(sparkle[f][0], sparkle[f][1] + bob[f], c('w'));
    items_.setCell(f, p);
  }
  // The glint visits twelve of the key's gold pixels, from top-left to
  // bottom-right.
  const Picture key = items_.cell(6);
  std::vector<std::pair<int, int>> gold;
  // Walks the diagonals x + y = d from the top-left corner, so gold pixels are listed top-left to
  // bottom-right, with x rising within each diagonal.
  for (int d = 0; d < 24; ++d)
    for (int x = 0; x < 12; ++x)
      if (d - x >= 0 && d - x < 12 && key.at(x, d - x) == c('y')) gold.emplace_back(x, d - x);
  for (int f = 0; f < 12; ++f) {
    Picture p = key;
    // Spreads the 12 frames evenly over the list: with 30 gold pixels, frame 5 takes index 30 * 5
    // / 12 = 12.
    const auto [gx, gy] = gold[gold.size() * size_t(f) / 12];
    p.set(gx, gy, c('w'));
    items_.setCell(6 + f, p);
  }
}

Picture Pictures::bigDigits(const std::string& digits) const {
  // Six 85-pixel cells in a 3 x 2 grid, filled left to right and then down; a space leaves its
  // cell transparent.
  Picture sheet(3 * 85, 2 * 85);
  for (size_t i = 0; i < digits.size(); ++i) {
    const int cx = int(i % 3) * 85, cy = int(i / 3) * 85;
    if (digits[i] == ' ') continue;
    // A round badge with the digit on it.
    for (int y = 0; y < 85; ++y)
      for (int x = 0; x < 85; ++x) {
        // Uses the distance from the cell centre (42, 42): pixels up to 41 are drawn, 'k' beyond
        // 38, 't' beyond 35, 't' on alternate pixels beyond 33, and 'g' inside.
        const double d = std::hypot(x - 42, y - 42);
        if (d <= 41) sheet.set(cx + x, cy + y, d > 38 ? c('k') : d > 35 ? c('t') : (x + y) % 2 && d > 33 ? c('t') : c('g'));
      }
    // At scale 8 the digit is 48 x 64 pixels, running from cy + 8 down to cy + 72.
    drawTextCentred(sheet, font_, std::string(1, digits[i]), cx + 45, cy + 8, style(8, 'y', 'o'));
  }
  return sheet;
}

// Night or evening sky in dithered bands of the palette's blues.
void Pictures::sky(Picture& pic, bool night) const {
  // Colours run from top to bottom; the night sky blends only the first three.
  const char bands[] = {'k', 'n', 'b', 'c', 'a'};
  const int levels = night ? 3 : 5;
  // A 4 x 4 ordered-dither threshold table holding each of 0..15 once.
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < pic.height(); ++y) {
    // At night on 240 rows, y = 180 gives t = 1.5, band 1 and frac 0.5, so pixels whose threshold
    // is below 8 take 'b' and the rest take 'n'.
    const double t = double(y) / pic.height() * (levels - 1);
    const int band = std::min(int(t), levels - 2);
    const double frac = t - band;
    for (int x = 0; x < pic.width(); ++x)
      pic.set(x, y, c(frac * 16 > bayer[y % 4][x % 4] ? bands[band + 1] : bands[band]));
  }
  for (int i = 0; i < 40; ++i) {
    // Forty stars at fixed scattered spots in the top third; every third one, starting with the
    // first, is 'y'.
    const int x = (i * 97 + 13) % pic.width(), y = (i * 53 + 7) % (pic.height() / 3);
    pic.set(x, y, c(i % 3 ? 'w' : 'y'));
  }
}

void Pictures::hills(Picture& pic, int baseY) const {
  for (int x = 0; x < pic.width(); ++x) {
    // The far ridge top lies 12 to 48 pixels above baseY and the near one 1 to 19 above it; the
    // near ridge is drawn second, over the far one, and each ridge's top line has its own colour.
    const int far = baseY - 30 + int(12 * std::sin(x / 37.0) + 6 * std::sin(x / 13.0 + 1));
    const int near = baseY - 10 + int(9 * std::sin(x / 23.0 + 2));
    for (int y = far; y < baseY; ++y) pic.set(x, y, c(y == far ? 'g' : 't'));
    for (int y = near; y < baseY; ++y) pic.set(x, y, c(y == near ? 'l' : 'g'));
  }
}

void Pictures::groundRow(Picture& pic, int y) const {
  // Places tile 2 every 24 pixels across; blit clips whatever passes the right edge.
  for (int x = 0; x < pic.width(); x += 24) pic.blit(tiles_.cell(2), x, y);
}

void Pictures::panel(Picture& pic, int x, int y, int w, int h, char fill) const {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // In the 2 x 2 corner squares, the outermost pixel is skipped and the pixels in columns 1
      // and w - 2 join the 'k' edge, which cuts the corners.
      const bool corner = (i < 2 || i >= w - 2) && (j < 2 || j >= h - 2);
      if (corner && (i == 0 || i == w - 1) && (j == 0 || j == h - 1)) continue;
      const bool edge = i == 0 || j == 0 || i == w - 1 || j == h - 1 || (corner && (i == 1 || i == w - 2));
      const bool rim = i == 1 || j == 1 || i == w - 2 || j == h - 2;
      // Layers from outside in: a 'k' edge, a 'y' rim, 'v' only along the third row and third
      // column from the top-left, then `fill`.
      pic.set(x + i, y + j, c(edge ? 'k' : rim ? 'y' : i == 2 || j == 2 ? 'v' : fill));
    }
}

void Pictures::drawScaled(Picture& pic, const Picture& art, int x, int y, int scale) const {
  // Each opaque source pixel becomes a scale x scale block; transparent ones leave the picture as
  // it was.
  for (int j = 0; j < art.height(); ++j)
    for (int i = 0; i < art.width(); ++i)
      if (art.at(i, j).opaque()) pic.fill(x + i * scale, y + j * scale, scale, scale, art.at(i, j));
}

void Pictures::appleRow(Picture& pic, int x, int y, int count, int gap) const {
  // With a gap smaller than the apple's width the apples overlap, and each later one is drawn on
  // top.
  for (int i = 0; i < count; ++i) pic.blit(items_.cell(0), x + i * gap, y);
}

Picture Pictures::splash() const {
  Picture pic(kScreenW, kScreenH);
  sky(pic, false);
  hills(pic, 216);
  groundRow(pic, 216);
  drawTextCentred(pic, font_, "POMWICK", 160, 28, style(6, 'y', 'o'));
  drawTextCentred(pic, font_, "and the apple worms", 160, 90, style(2, 'w'));
  drawScaled(pic, hero_.cell(4), 136, 128, 3);
  drawScaled(pic, items_.cell(0), 82, 160, 2);
  drawScaled(pic, items_.cell(0), 214, 160, 2);
  pic.blit(worm_.cell(0), 250, 204);
  drawTextCentred(pic, font_, "Press B", 160, 226, style(1, 'w'));
  return pic;
}

// Drawn over the title's firework: the middle of the screen stays clear.
Picture Pictures::title() const {
  Picture pic(kScreenW, kScreenH);
  for (int x = 0; x < kScreenW; x += 24) {
    // At y -12 the tile's top 12 rows fall outside the picture and are dropped.
    pic.blit(tiles_.cell(0), x, -12);
    pic.blit(tiles_.cell(2), x, 216);
  }
  panel(pic, 10, 16, 300, 76, 'p');
  drawTextCentred(pic, font_, "POMWICK", 160, 24, style(7, 'y', 'o'));
  drawTextCentred(pic, font_, "the apple harvest", 160, 104, style(2, 'a'));
  pic.blit(tiles_.cell(3), 8, 192);
  pic.blit(tiles_.cell(3), 288, 192);
  drawScaled(pic, hero_.cell(0), 34, 198, 1);
  appleRow(pic, 60, 204, 3, 16);
  pic.blit(worm_.cell(0), 230, 204);
  return pic;
}

Picture Pictures::menu() const {
  Picture pic(kScreenW, kScreenH);
  sky(pic, true);
  hills(pic, 240);
  const char* entries[4] = {"START GAME", "STORY", "HIGH SCORES", "QUIT"};
  for (int i = 0; i < 4; ++i) {
    // Entries sit 60 pixels apart, and each panel spans x 100..315, inside the 320-wide screen.
    panel(pic, 100, 60 * i + 7, 216, 46, 'n');
    drawText(pic, font_, entries[i], 108, 60 * i + 18, style(3, 'y', 'o'));
  }
  return pic;
}

// The menu cursor, drawn at the entry's row: a big apple.
Picture Pictures::cursor() const {
  Picture pic(40, 60);
  drawScaled(pic, items_.cell(0), 2, 12, 3);
  return pic;
}

Picture Pictures::levelCaption() const {
  Picture pic(160, 48);
  drawText(pic, font_, "LEVEL", 4, 4, style(5, 'y', 'o'));
  return pic;
}

// Shown at (40, 20); the game prints its two choices at (50, 120) and
// (50, 140), which fall in the lower box.
Picture Pictures::pausePanel() const {
  Picture pic(240, 160);
  panel(pic, 0, 0, 240, 160, 'n');
  drawTextCentred(pic, font_, "PAUSE", 120, 14, style(5, 'y', 'o'));
  drawTextCentred(pic, font_, "B to choose", 120, 64, style(1, 's'));
  for (int y = 92; y < 146; ++y)
    for (int x = 6; x < 234; ++x) pic.set(x, y, c(y == 92 || y == 145 ? 'k' : 'd'));
  return pic;
}

// The game prints the three entries at (30, 110), (30, 150) and (30, 190)
// in red, 12 x 16 a character.
Picture Pictures::highScores() const {
  Picture pic(kScreenW, kScreenH);
  sky(pic, true);
  drawTextCentred(pic, font_, "HIGH SCORES", 160, 24, style(4, 'y', 'o'));
  appleRow(pic, 100, 70, 7, 18);
  panel(pic, 18, 96, 284, 124, 'w');
  for (int i = 0; i < 3; ++i)
    for (int x = 24; x < 296; x += 2) pic.set(x, 134 + 40 * i, c('s'));
  return pic;
}

// Shown at (67, 8), above the on-screen keyboard.
Picture Pictures::newRecord() const {
  Picture pic(186, 88);
  panel(pic, 0, 0, 186, 88, 'n');
  drawTextCentred(pic, font_, "NEW RECORD", 93, 12, style(3, 'y', 'o'));
  drawTextCentred(pic, font_, "Well done! Type your name", 93, 50, style(1, 'w'));
  drawTextCentred(pic, font_, "and press Enter.", 93, 64, style(1, 'w'));
  return pic;
}

// Zoomed about its centre at (0, 33).
Picture Pictures::gameOver() const {
  Picture pic(kScreenW, 174);
  panel(pic, 40, 4, 240, 166, 'p');
  drawTextCentred(pic, font_, "GAME", 160, 18, style(8, 'o', 'r'));
  drawTextCentred(pic, font_, "OVER", 160, 90, style(8, 'o', 'r'));
  return pic;
}

// The game prints the story in yellow from y 50 down, and the credits at
// y 220 and 230.
Picture Pictures::story() const {
  Picture pic(kScreenW, kScreenH);
  sky(pic, true);
  drawTextCentred(pic, font_, "THE STORY", 160, 10, style(3, 'y', 'o'));
  panel(pic, 14, 42, 292, 170, 'n');
  for (int y = 216; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) pic.set(x, y, c('k'));
  pic.blit(worm_.cell(0), 276, 188);
  return pic;
}

Picture Pictures::finale() const {
  Picture pic(kScreenW, kScreenH);
  sky(pic, false);
  hills(pic, 216);
  groundRow(pic, 216);
  drawTextCentred(pic, font_, "WELL DONE!", 160, 24, style(4, 'y', 'o'));
  drawTextCentred(pic, font_, "Pomwick has his apples back.", 160, 70, style(1, 'w'));
  drawTextCentred(pic, font_, "The worms are gone for good.", 160, 84, style(1, 'w'));
  drawScaled(pic, hero_.cell(4), 136, 114, 3);
  // Rows of 5, 4 and 3 apples, each row 6 pixels further right and 10 pixels higher, stack into a
  // heap on each side.
  for (int row = 0; row < 3; ++row) appleRow(pic, 40 + row * 6, 204 - row * 10, 5 - row, 12);
  for (int row = 0; row < 3; ++row) appleRow(pic, 230 + row * 6, 204 - row * 10, 5 - row, 12);
  drawTextCentred(pic, font_, "Press B", 160, 226, style(1, 'w'));
  return pic;
}

bool Pictures::writeAll(const std::string& out) {
  // These must run before the list below copies hero_.picture and items_.picture, or those copies
  // would lack the derived cells.
  animateHero();
  animateItems();
  struct Output {
    const char* name;
    Picture picture;
  };
  // Every picture is built before the first file is written.
  const std::vector<Output> outputs = {
      {"7k_tiles", tiles_.picture},      {"7k_omino", hero_.picture},
      {"7k_verme", worm_.picture},       {"7k_mele", items_.picture},
      {"7k_numeri02", bigDigits("123456")}, {"7k_numeri03", bigDigits("78")},
      {"7k_numeri01", cursor()},         {"7k_level", levelCaption()},
      {"7k_primascr", title()},          {"7k_pausa", pausePanel()},
      {"7k_punteggi", highScores()},     {"7k_newrecord", newRecord()},
      {"7k_gameover", gameOver()},       {"7k_storia", story()},
      {"7k_menuscr", menu()},            {"7k_initscr", splash()},
      {"7k_fine", finale()},
  };
  bool ok = true;
  // The call comes before `&& ok`, so every picture is still written after a failure.
  for (const Output& o : outputs) ok = writePng(o.picture, out + "/" + o.name + ".png") && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_pictures <art folder> <grafica output folder>\n");
    return 2;
  }
  Pictures pictures;
  // Exits with 1 for a load or write failure and 2 for wrong usage.
  if (!pictures.load(argv[1])) return 1;
  return pictures.writeAll(argv[2]) ? 0 : 1;
}
