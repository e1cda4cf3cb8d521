// Writes the golden work file of the mode-19 drawing, fraktmp.dat, from a
// computation of its own that shares no code with the program: the window in
// integer arithmetic, the iteration on 64-bit products with floor shifts, and
// the block subdivision written out as a short recursion.
//
//     g++ -std=c++20 -O2 -o /tmp/make_golden tests/app/golden/make_golden.cpp
//     /tmp/make_golden tests/app/golden/fraktmp.dat
//
// The picture: 320 x 200 pixels over real parts -2.0 .. 1.2 and imaginary
// parts -1.2 .. 1.2 (row 0 at the top, -1.2), 50 iterations at most, colour
// = count mod 256; the file is the mode byte 19 and the pixels row by row.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int W = 320, H = 200, MAX_ITER = 50;
constexpr int64_t ONE = int64_t(1) << 25;

// Edges truncated toward zero: 1.2 = 12/10.
constexpr int64_t X0 = -2 * ONE, X1 = 12 * ONE / 10;
constexpr int64_t Y0 = -(12 * ONE / 10), Y1 = 12 * ONE / 10;
constexpr int64_t SX = (X1 - X0) / W, SY = (Y1 - Y0) / H;

std::vector<uint8_t> pixels(W * H, 0);

int count(int i, int j) {
    const int64_t cx = X0 + i * SX, cy = Y0 + j * SY;
    int64_t x = 0, y = 0, xx = 0, yy = 0;
    int n = 0;
    for (;;) {
        const int64_t two_xy = (x * y) >> 24;  // floor(2xy), 25 fraction bits
        const int64_t nx = xx - yy + cx;
        y = two_xy + cy;
        x = nx;
        xx = (x * x) >> 25;
        yy = (y * y) >> 25;
        ++n;
        if (xx + yy > 4 * ONE) break;
        if (n >= MAX_ITER) break;
    }
    return n;
}

void block(int x0, int x1, int y0, int y1, int hint) {
    if (x0 == x1) {
        pixels[y0 * W + x0] = uint8_t(hint % 256);
        return;
    }
    const int a = count(x0, y0), b = count(x1, y0), c = count(x0, y1), d = count(x1, y1);
    if (a == b && a == c && a == d) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) pixels[y * W + x] = uint8_t(a % 256);
        return;
    }
    const int h = (x1 - x0 + 1) / 2 - 1;
    block(x0, x0 + h, y0, y0 + h, a);
    block(x1 - h, x1, y0, y0 + h, b);
    block(x0, x0 + h, y1 - h, y1, c);
    block(x1 - h, x1, y1 - h, y1, d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_golden OUTPUT\n");
        return 2;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) block(64 * c, 64 * c + 63, 64 * r, 64 * r + 63, 0);
    for (int k = 0; k < 40; ++k) block(8 * k, 8 * k + 7, 192, 199, 0);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const uint8_t mode = 19;
    const bool ok = std::fwrite(&mode, 1, 1, f) == 1 && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
