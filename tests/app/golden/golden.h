// The golden work file of the mode-19 drawing (made by make_golden.cpp, a
// computation of its own) and the points of the picture, for the tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

inline constexpr int WIDTH = 320, HEIGHT = 200;
inline constexpr int32_t ORIGIN_X = -67108864, ORIGIN_Y = -40265318;  // -2.0, -1.2
inline constexpr int32_t STEP_X = 335544, STEP_Y = 402653;            // 320 x 200
inline constexpr int32_t TEXT_STEP_X = 1342177, TEXT_STEP_Y = 3221225;  // 80 x 25

// The 64001 bytes of the file; empty when it cannot be read.
inline std::string work_file() {
    std::ifstream in(FRAKT_SOURCE_DIR "/tests/app/golden/fraktmp.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Its 64000 pixels.
inline std::vector<uint8_t> pixels() {
    const std::string f = work_file();
    if (f.size() < 1) return {};
    return std::vector<uint8_t>(f.begin() + 1, f.end());
}

// Index of the first differing byte, or -1 when equal (sizes too).
template <class A, class B>
long first_difference(const A& a, const B& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<uint8_t>(a[i]) != static_cast<uint8_t>(b[i])) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

}  // namespace golden
