// Writes a palette or a true-colour picture as a PNG file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct PngPicture {
    int width = 0, height = 0;
    const uint8_t* indexes = nullptr;      // width × height palette indexes, row by row
    const uint8_t (*palette)[3] = nullptr; // `colors` entries of 8-bit R, G, B
    int colors = 0;                        // 2 to 256; 16 or fewer are stored in 4 bits
    // Instead of indexes and palette: width × height pixels of 8-bit R, G, B.
    const uint8_t* rgb = nullptr;
    // The shape the picture had on its monitor (4:3), stored as the pixels'
    // aspect ratio; 0: square pixels.
    int display_w = 0, display_h = 0;
};

// Writes the picture to the stream. False with libpng's message.
bool png_out_write(std::FILE* stream, const PngPicture& picture, std::string& error);
