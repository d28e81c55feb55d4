// PNG reading and writing with libpng.
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>

#include "platform/graphics.h"

bool png_write_rgb(const std::string& host_path, int width, int height, const std::vector<unsigned char>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, host_path.c_str(), 0, rgb.data(), width * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool png_read_rgb(const std::string& host_path, int& width, int& height, std::vector<unsigned char>& rgb,
                  std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, host_path.c_str())) {
    if (error) *error = "cannot read PNG " + host_path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    if (error) *error = "cannot decode PNG " + host_path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool graphics_to_rgb(std::vector<unsigned char>& rgb, int& width, int& height) {
  const unsigned char* pixels = graphics_pixels();
  if (!pixels) return false;
  width = graphics_width();
  height = graphics_height();
  unsigned char table[256][3];
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    graphics_palette_entry(i, &r, &g, &b);
    table[i][0] = static_cast<unsigned char>(r * 255 / 63);
    table[i][1] = static_cast<unsigned char>(g * 255 / 63);
    table[i][2] = static_cast<unsigned char>(b * 255 / 63);
  }
  size_t n = static_cast<size_t>(width) * height;
  rgb.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* c = table[pixels[i]];
    rgb[i * 3] = c[0];
    rgb[i * 3 + 1] = c[1];
    rgb[i * 3 + 2] = c[2];
  }
  return true;
}

bool graphics_save_png(const std::string& host_path) {
  std::vector<unsigned char> rgb;
  int w, h;
  if (!graphics_to_rgb(rgb, w, h)) return false;
  return png_write_rgb(host_path, w, h, rgb);
}
