// A square picture of side n cut from the middle of a palette picture as its
// monitor showed it (display_w : display_h), scaled to n × n pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "png_out.h"

// The largest side --square accepts.
constexpr int SQUARE_MAX = 4096;

// Fills rgb with n × n pixels of 8-bit R, G, B: each the average colour of
// the part of the picture it covers (so small squares stay smooth), and
// returns the picture of it, whose rgb points into the vector. The middle
// square of the shown picture is taken: for a 4:3 monitor its full height
// and the middle three quarters of its width.
PngPicture square_picture(const PngPicture& picture, int n, std::vector<uint8_t>& rgb);
