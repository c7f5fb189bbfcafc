#pragma once
// An 8-bit RGBA picture in memory for the content tools, with the PNG and BMP
// files they write and read back.
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool opaque() const { return a != 0; }
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Rgba& o) const { return !(*this == o); }
};

inline Rgba opaqueColour(uint32_t rgb) {
  return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height) : w_(width), h_(height), px_(size_t(width) * height) {}

  int width() const { return w_; }
  int height() const { return h_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba at(int x, int y) const { return contains(x, y) ? px_[size_t(y) * w_ + x] : Rgba{}; }
  // Writes outside the picture are dropped, so drawing code can clip freely.
  void set(int x, int y, Rgba c) {
    if (contains(x, y)) px_[size_t(y) * w_ + x] = c;
  }
  void fill(int x, int y, int w, int h, Rgba c);
  // Copies the opaque pixels of `src` with its top-left corner at (x, y).
  void blit(const Picture& src, int x, int y);
  Picture crop(int x, int y, int w, int h) const;
  Picture mirrored() const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// 8-bit RGBA PNG. Returns false (with a message on stderr) when the file cannot be written.
bool writePng(const Picture& pic, const std::string& path);
// 24-bit uncompressed BMP, bottom-up rows; alpha is dropped.
bool writeBmp(const Picture& pic, const std::string& path);
// Any PNG libpng can expand to 8-bit RGBA; false when the file is missing or damaged.
bool readPng(const std::string& path, Picture& out);

// Creates every missing folder on the way to `path`'s parent.
bool makeParentDirs(const std::string& path);
