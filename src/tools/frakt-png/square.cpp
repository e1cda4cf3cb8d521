// See square.h.
#include "square.h"

#include <algorithm>

namespace {

// The share of each source cell [i, i + 1) that the span [from, to) covers,
// for the cells the span touches.
struct Cover {
    int first = 0;
    std::vector<double> weight;
};

// The span 1.5 to 3.25 gives first = 1 and the weights 0.5, 1 and 0.25, which add up to its
// length. from must not be negative, since int() rounds towards zero.
Cover cover(double from, double to) {
    Cover c;
    c.first = int(from);
    for (int i = c.first; i < to; ++i) c.weight.push_back(std::min<double>(to, i + 1) - std::max<double>(from, i));
    return c;
}

}  // namespace

PngPicture square_picture(const PngPicture& p, int n, std::vector<uint8_t>& rgb) {
    // The part of the pixel grid the square covers: display units are
    // width / display_w pixels across and height / display_h pixels down.
    double crop_w = p.width, crop_h = p.height;
    if (p.display_w > 0 && p.display_h > 0) {
        // 320 × 200 shown at 4:3 keeps 320 * 3 / 4 = 240 columns and all 200 rows, so left becomes
        // 40.
        if (p.display_w >= p.display_h)
            crop_w = double(p.width) * p.display_h / p.display_w;
        else
            crop_h = double(p.height) * p.display_w / p.display_h;
    } else {
        // Without a display shape the pixels count as square, and the shorter side sets the crop.
        crop_w = crop_h = std::min(p.width, p.height);
    }
    const double left = (p.width - crop_w) / 2, top = (p.height - crop_h) / 2;

    rgb.assign(std::size_t(n) * std::size_t(n) * 3, 0);
    std::vector<Cover> columns;
    // The column spans are the same for every output row, so they are worked out once.
    for (int x = 0; x < n; ++x) columns.push_back(cover(left + crop_w * x / n, left + crop_w * (x + 1) / n));
    for (int y = 0; y < n; ++y) {
        const Cover rows = cover(top + crop_h * y / n, top + crop_h * (y + 1) / n);
        for (int x = 0; x < n; ++x) {
            const Cover& cols = columns[std::size_t(x)];
            double sum[3] = {0, 0, 0}, total = 0;
            for (std::size_t j = 0; j < rows.weight.size(); ++j) {
                // Rounding can push a span's end just past the last row and add a sliver of a cell
                // there; it is read from the last row instead.
                const int sy = std::min(rows.first + int(j), p.height - 1);
                for (std::size_t i = 0; i < cols.weight.size(); ++i) {
                    const int sx = std::min(cols.first + int(i), p.width - 1);
                    const double w = rows.weight[j] * cols.weight[i];
                    const uint8_t* c = p.palette[p.indexes[std::size_t(sy) * std::size_t(p.width) + std::size_t(sx)]];
                    for (int k = 0; k < 3; ++k) sum[k] += w * c[k];
                    total += w;
                }
            }
            uint8_t* out = &rgb[(std::size_t(y) * std::size_t(n) + std::size_t(x)) * 3];
            // Dividing by the summed weights gives the average whatever the span's size; 0.5
            // rounds it to the nearest value.
            for (int k = 0; k < 3; ++k) out[k] = uint8_t(total > 0 ? sum[k] / total + 0.5 : 0);
        }
    }
    // display_w and display_h stay 0, so png_out_write stores no aspect ratio.
    PngPicture square;
    square.width = square.height = n;
    square.rgb = rgb.data();
    return square;
}
