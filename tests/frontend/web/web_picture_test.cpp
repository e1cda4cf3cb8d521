// Picture files as the page's PNG pixels: the mode's palette and size, a short
// file black where it ends, the adapter's colour bits, and files of any
// content refused or drawn, never read past their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/web/web_picture.h"
#include "pc/bios/video.h"

namespace {

// The four bytes of pixel (x, y) start at (y * width + x) * 4, so (1, 0) reads bytes 4 to 7.
// Nothing checks the range here: x and y must lie inside the decoded picture.
std::vector<uint8_t> rgb_at(const WebPicture& p, int x, int y) {
    const uint8_t* px = &p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4];
    return {px[0], px[1], px[2], px[3]};
}

// Alpha 255 is appended so that a palette entry compares directly with what rgb_at returns.
std::vector<uint8_t> palette_rgb(uint8_t mode, uint8_t index) {
    const PcRgb* pal = pc_palette_for_mode(mode, false);
    return {pal[index][0], pal[index][1], pal[index][2], 255};
}

TEST(WebPicture, EachModeAtItsSizeInItsColours) {
    const struct {
        uint8_t mode;
        int w, h;
    } modes[] = {{13, 320, 200}, {14, 640, 200}, {16, 640, 350}, {18, 640, 480}, {19, 320, 200}};
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        // One byte for the mode, then one byte per pixel, whatever the number of colours.
        std::vector<uint8_t> file(1 + std::size_t(m.w) * std::size_t(m.h));
        file[0] = m.mode;
        for (std::size_t i = 1; i < file.size(); ++i) file[i] = uint8_t(i * 7);
        WebPicture p;
        std::string error;
        ASSERT_TRUE(web_picture_decode(file.data(), file.size(), p, error)) << error;
        EXPECT_EQ(p.width, m.w);
        EXPECT_EQ(p.height, m.h);
        ASSERT_EQ(p.rgba.size(), std::size_t(m.w) * std::size_t(m.h) * 4);
        const uint8_t mask = m.mode == 19 ? 0xFF : 0x0F;  // the 16-colour modes keep four bits
        const std::size_t last = file.size() - 1;
        // Byte 0 is the mode, so pixel n is byte n + 1: pixel (1, 0) is file[2], which holds 14,
        // and the bottom right pixel is the file's last byte.
        EXPECT_EQ(rgb_at(p, 1, 0), palette_rgb(m.mode, uint8_t(file[2] & mask)));
        EXPECT_EQ(rgb_at(p, m.w - 1, m.h - 1), palette_rgb(m.mode, uint8_t(file[last] & mask)));
    }
}

TEST(WebPicture, ShortLongAndBadFiles) {
    WebPicture p;
    std::string error;
    const std::vector<uint8_t> short_file = {19, 4, 4};
    ASSERT_TRUE(web_picture_decode(short_file.data(), short_file.size(), p, error));
    EXPECT_EQ(rgb_at(p, 1, 0), palette_rgb(19, 4));
    EXPECT_EQ(rgb_at(p, 2, 0), palette_rgb(19, 0));  // past the end: black
    EXPECT_EQ(rgb_at(p, 319, 199), palette_rgb(19, 0));

    // The size of the result must come from the mode, not from the file's length: 320 * 200 * 4 is
    // 256000 bytes here too.
    std::vector<uint8_t> long_file(web_picture_max_bytes + 100, 9);
    long_file[0] = 19;
    ASSERT_TRUE(web_picture_decode(long_file.data(), long_file.size(), p, error));
    EXPECT_EQ(p.rgba.size(), 320u * 200u * 4u);

    // 0x93 is 19 with the top bit set, so that bit must not be masked off before the mode is
    // checked.
    for (uint8_t mode : {0, 3, 7, 12, 17, 20, 0x93, 255}) {
        SCOPED_TRACE(int(mode));
        const std::vector<uint8_t> bad = {mode, 1, 2, 3};
        EXPECT_FALSE(web_picture_decode(bad.data(), bad.size(), p, error));
        EXPECT_NE(error.find("not a picture mode"), std::string::npos) << error;
    }
    // With length 0 there is no mode byte to read, so the length has to be tested before the
    // pointer is used.
    EXPECT_FALSE(web_picture_decode(nullptr, 0, p, error));
    EXPECT_NE(error.find("empty"), std::string::npos);
}

}  // namespace
