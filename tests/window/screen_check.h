// Screen checks shared by the window, dialog and support tests: a pattern to
// fill the screen with (every cell differs from its neighbours, so a misplaced
// or missing restore shows), a model of the expected screen, and comparisons
// that name the cells that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frakt/base/cp437.h"
#include "frakt/screen/scr.h"

namespace screen_check {

using Cells = std::vector<uint8_t>;  // 80 x 25 (character, attribute) pairs

inline uint8_t pattern_char(int col, int row) { return static_cast<uint8_t>('a' + (col * 7 + row * 3) % 26); }
inline uint8_t pattern_attr(int col, int row) { return static_cast<uint8_t>(0x41 + (col + 5 * row) % 0x3E); }

// Fills the whole screen with the pattern (through the screen layer, so it
// lands in the adapter's video memory).
inline void fill_pattern() {
    for (int row = 0; row < SCR_ROWS; ++row)
        for (int col = 0; col < SCR_COLS; ++col) scr_put_cell(col, row, pattern_char(col, row), pattern_attr(col, row));
}

inline std::size_t index_of(int col, int row) { return static_cast<std::size_t>((row * SCR_COLS + col) * 2); }

// The screen as a test expects it.
struct Model {
    Cells cells;
    explicit Model(Cells c) : cells(std::move(c)) {}
    void put(int col, int row, uint8_t ch, uint8_t attr) {
        cells[index_of(col, row)] = ch;
        cells[index_of(col, row) + 1] = attr;
    }
    void put_char(int col, int row, uint8_t ch) { cells[index_of(col, row)] = ch; }
    void put_attr(int col, int row, uint8_t attr) { cells[index_of(col, row) + 1] = attr; }
    void put_text(int col, int row, const std::string& cp437, uint8_t attr) {
        for (std::size_t i = 0; i < cp437.size(); ++i) put(col + static_cast<int>(i), row, uint8_t(cp437[i]), attr);
    }
    void put_chars(int col, int row, const std::string& cp437) {
        for (std::size_t i = 0; i < cp437.size(); ++i) put_char(col + static_cast<int>(i), row, uint8_t(cp437[i]));
    }
    uint8_t ch(int col, int row) const { return cells[index_of(col, row)]; }
    uint8_t attr(int col, int row) const { return cells[index_of(col, row) + 1]; }
};

inline std::string cell_name(int col, int row) {
    return "(" + std::to_string(col) + "," + std::to_string(row) + ")";
}

inline std::string hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// Equal screens, or a failure naming the first cells that differ.
inline ::testing::AssertionResult same_cells(const Cells& expected, const Cells& actual) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "screen sizes differ: " << expected.size() << " / " << actual.size();
    std::string diffs;
    int count = 0;
    for (int row = 0; row < SCR_ROWS; ++row)
        for (int col = 0; col < SCR_COLS; ++col) {
            std::size_t i = index_of(col, row);
            if (expected[i] == actual[i] && expected[i + 1] == actual[i + 1]) continue;
            if (++count <= 12)
                diffs += " " + cell_name(col, row) + " expected " + hex2(expected[i]) + "/" + hex2(expected[i + 1]) +
                         " got " + hex2(actual[i]) + "/" + hex2(actual[i + 1]);
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << diffs;
}

// Every cell that differs between the screens lies in the rectangle
// left..right x top..bottom (inclusive).
inline ::testing::AssertionResult changes_within(const Cells& before, const Cells& after, int left, int top, int right,
                                                 int bottom) {
    std::string outside;
    int count = 0;
    for (int row = 0; row < SCR_ROWS; ++row)
        for (int col = 0; col < SCR_COLS; ++col) {
            std::size_t i = index_of(col, row);
            if (before[i] == after[i] && before[i + 1] == after[i + 1]) continue;
            if (col >= left && col <= right && row >= top && row <= bottom) continue;
            if (++count <= 12) outside += " " + cell_name(col, row);
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells changed outside the area:" << outside;
}

// The screen shows `picture` (UTF-8 lines, each as wide as the cells it
// covers) with its top-left corner at (col, row): a failure names the first
// line that differs and what stands there instead.
inline ::testing::AssertionResult shows_picture(const Cells& cells, int col, int row,
                                                const std::vector<std::string>& picture) {
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::string want = utf8_to_cp437(picture[i], '?');
        const int y = row + static_cast<int>(i);
        std::string got;
        for (std::size_t k = 0; k < want.size() && col + static_cast<int>(k) < SCR_COLS; ++k)
            got += static_cast<char>(cells[index_of(col + static_cast<int>(k), y)]);
        if (got != want)
            return ::testing::AssertionFailure() << "row " << y << " from column " << col << ":\n  expected '"
                                                 << picture[i] << "'\n  shows    '" << cp437_to_utf8(got) << "'";
    }
    return ::testing::AssertionSuccess();
}

// The smallest rectangle holding every cell that differs between the
// screens (left, top, right, bottom; all -1 when none differs).
struct Area {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const Area&) const = default;
};
inline Area changed_area(const Cells& before, const Cells& after) {
    Area a;
    for (int row = 0; row < SCR_ROWS; ++row)
        for (int col = 0; col < SCR_COLS; ++col) {
            std::size_t i = index_of(col, row);
            if (before[i] == after[i] && before[i + 1] == after[i + 1]) continue;
            if (a.left < 0 || col < a.left) a.left = col;
            if (col > a.right) a.right = col;
            if (a.top < 0) a.top = row;
            a.bottom = row;
        }
    return a;
}
inline std::ostream& operator<<(std::ostream& os, const Area& a) {
    return os << "columns " << a.left << ".." << a.right << ", rows " << a.top << ".." << a.bottom;
}

}  // namespace screen_check
