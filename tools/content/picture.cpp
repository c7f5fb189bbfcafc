/*
 * Implements Picture's drawing helpers and its PNG and BMP files. Every pixel write goes through
 * set, which drops out-of-range coordinates, so fill, blit and crop clip without checks of their
 * own. writePng streams rows to libpng. writeBmp builds the whole file in memory and writes it
 * with one fwrite. readPng decodes through libpng's simplified API into a new Picture.
 */
#include "tools/content/picture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

void Picture::fill(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Picture::blit(const Picture& src, int x, int y) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i)
      if (src.at(i, j).opaque()) set(x + i, y + j, src.at(i, j));
}

Picture Picture::crop(int x, int y, int w, int h) const {
  Picture out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, at(x + i, y + j));
  return out;
}

Picture Picture::mirrored() const {
  Picture out(w_, h_);
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i) out.set(w_ - 1 - i, j, at(i, j));
  return out;
}

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  // Appends the least significant byte first; 54 with 4 bytes appends 0x36, 0, 0, 0.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One row as RGBA bytes. Transparent pixels carry no colour, so that nothing
// keyed by colour ever mistakes them for a drawn pixel. (Kept out of the
// function that sets the PNG error jump, and never inlined there.)
[[gnu::noinline]] void FillRgbaRow(const Picture& pic, int y, uint8_t* row) {
  for (int x = 0; x < pic.width(); ++x) {
    Rgba c = pic.at(x, y);
    if (!c.opaque()) c = Rgba{};
    memcpy(row + size_t(x) * 4, &c, 4);
  }
}

}  // namespace

bool makeParentDirs(const std::string& path) {
  // Searching from index 1 keeps a leading '/' from yielding an empty folder name; each prefix up
  // to a '/' is created in turn, and EEXIST counts as success.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string dir = path.substr(0, pos);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool writePng(const Picture& pic, const std::string& path) {
  // A folder that could not be made shows up as the fopen failure below.
  makeParentDirs(path);
  FilePtr f(fopen(path.c_str(), "wb"));
  if (!f) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng longjmps back here on an encoding error; the structs are freed here, and FilePtr closes
  // the file on return.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fprintf(stderr, "cannot encode %s\n", path.c_str());
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, pic.width(), pic.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(pic.width()) * 4);
  for (int y = 0; y < pic.height(); ++y) {
    FillRgbaRow(pic, y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writeBmp(const Picture& pic, const std::string& path) {
  makeParentDirs(path);
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
  const uint32_t rowBytes = (uint32_t(pic.width()) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * uint32_t(pic.height());
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // File size is the 14-byte file header plus the 40-byte info header, which make 54, followed by
  // the pixel data.
  putLe(out, 54 + dataBytes, 4);
  putLe(out, 0, 4);
  putLe(out, 54, 4);
  putLe(out, 40, 4);
  putLe(out, uint32_t(pic.width()), 4);
  putLe(out, uint32_t(pic.height()), 4);
  putLe(out, 1, 2);
  putLe(out, 24, 2);
  putLe(out, 0, 4);
  putLe(out, dataBytes, 4);
  // 2835 pixels per metre, about 72 dpi, in both directions.
  putLe(out, 2835, 4);
  putLe(out, 2835, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  // BMP rows run bottom-up, so the last picture row is written first, with each pixel in B, G, R
  // order.
  for (int y = pic.height() - 1; y >= 0; --y) {
    for (int x = 0; x < pic.width(); ++x) {
      Rgba c = pic.at(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t pad = uint32_t(pic.width()) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  FilePtr f(fopen(path.c_str(), "wb"));
  if (!f || fwrite(out.data(), 1, out.size(), f.get()) != out.size()) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Picture& out) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  // The format is set first because PNG_IMAGE_SIZE depends on it: the buffer holds width * height
  // * 4 bytes.
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out = Picture(int(image.width), int(image.height));
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      // Passing a row stride of 0 above means the rows are packed, at width * 4 bytes each.
      const uint8_t* p = &buf[(size_t(y) * out.width() + x) * 4];
      out.set(x, y, Rgba{p[0], p[1], p[2], p[3]});
    }
  return true;
}
