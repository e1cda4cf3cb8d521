// The test picture on the text screen: one block character per cell of rows
// 1 to 24, coloured by the count of the cell's point, column by column until
// a key waits.
#include "app/mandel.h"

#include <functional>
#include <memory>

#include "app/gfx.h"
#include "golden/golden.h"
#include "harness/harness.h"
#include "frakt/pc/pc.h"

using frakt_test::Harness;

namespace {

// The low four bits of a text attribute are the foreground and the bits above them the background,
// so mod 16 gives a foreground colour on background 0.
uint8_t cell_colour(int col, int row) {
    return static_cast<uint8_t>(mandel_iterate(golden::ORIGIN_X + col * golden::TEXT_STEP_X,
                                               golden::ORIGIN_Y + row * golden::TEXT_STEP_Y) % 16);
}

// Fills the screen with a pattern that the picture does not make.
void fill_screen() {
    // A cell is two bytes, the character and then its attribute. The picture writes character 219
    // and attributes 0 to 15, so 'x' and 0x4E (78) mark a cell it has not touched.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            pc_pokeb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2), 'x');
            pc_pokeb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1), 0x4E);
        }
}

// A std::function copies its lambda when it is copied itself, so the count sits behind a shared
// pointer that the copies have in common. It rises only on int 16h calls with AH 1, the keyboard
// status test.
std::function<bool(uint8_t, const Regs&)> at_key_test(int n) {
    auto seen = std::make_shared<int>(0);
    return [seen, n](uint8_t vector, const Regs& in) { return vector == 0x16 && in.ah() == 0x01 && ++*seen == n; };
}

}  // namespace

FRAKT_SCENARIO(MandelTestPicture, EveryCellBelowRowZeroShowsItsCount) {
    Harness h;
    fill_screen();
    h.start([] { mandel_test_picture(); });
    ASSERT_TRUE(h.done()) << "no waiting";
    EXPECT_EQ(h.video_mode(), 3);
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(h.ch(col, 0), 'x') << "row 0 stays";
        EXPECT_EQ(h.attr(col, 0), 0x4E) << "row 0 stays";
        for (int row = 1; row < 25; ++row) {
            EXPECT_EQ(h.ch(col, row), 219) << col << "," << row;
            EXPECT_EQ(h.attr(col, row), cell_colour(col, row)) << col << "," << row;
        }
    }
    // The constants are fixed point with 25 fractional bits: -67108864 / 2^25 = -2.0.
    EXPECT_EQ(h.attr(0, 12), mandel_iterate(-67108864, -1610618) % 16) << "cell (0, 12) is c = (-2.0, -0.048)";
    EXPECT_EQ(h.attr(40, 12), 2) << "a point of the set: 50 mod 16";
}

FRAKT_SCENARIO(MandelTestPicture, AKeyStopsItBeforeTheNextColumnAndStaysWaiting) {
    struct Case { int key_at_test; int columns_drawn; };
    // The key is tested once before each column, so a key at test 11 lets columns 0 to 9 be drawn
    // first.
    for (const Case& c : {Case{1, 0}, Case{11, 10}}) {
        Harness h;
        fill_screen();
        h.post_at(at_key_test(c.key_at_test), Harness::inputs_for("x"));
        h.start([] { mandel_test_picture(); });
        ASSERT_TRUE(h.done());
        for (int col = 0; col < 80; ++col) {
            const bool drawn = col < c.columns_drawn;
            EXPECT_EQ(h.ch(col, 5), drawn ? 219 : 'x') << "key at test " << c.key_at_test << ", column " << col;
        }
        EXPECT_TRUE(mandel_key_waiting()) << "the key is left for the menu";
    }
}
