// Reads a picture the way the game's loaders do: the runtime's BMP reader
// first, then its PNG reader, with a colour key.
#pragma once

#include <string>

#include "graphics/rgba_image.h"
#include "tools/content/picture.h"

inline bool ReadWithRuntime(const std::string& path, int32_t key, Picture& out) {
  RgbaImage image;
  if (!image.readBmp(path.c_str(), key) && !image.readPng(path.c_str(), key)) return false;
  out = Picture(image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.pixel(x, y);
      out.set(x, y, Rgba{p[0], p[1], p[2], p[3]});
    }
  return true;
}
