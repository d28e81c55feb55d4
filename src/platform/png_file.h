#pragma once
// PNG files of 8-bit RGB pixels (screenshots, golden pictures).
#include <string>
#include <vector>

// rgb holds width * height * 3 bytes, row by row.
bool png_write_rgb(const std::string& host_path, int width, int height, const std::vector<unsigned char>& rgb);
// Reads any PNG as 8-bit RGB; false (with a message) when it cannot.
bool png_read_rgb(const std::string& host_path, int& width, int& height, std::vector<unsigned char>& rgb,
                  std::string* error = nullptr);
// The current screen through its palette, 0..63 components scaled to 0..255.
bool graphics_to_rgb(std::vector<unsigned char>& rgb, int& width, int& height);
// Saves the current screen; false when graphics are not open or on error.
bool graphics_save_png(const std::string& host_path);
