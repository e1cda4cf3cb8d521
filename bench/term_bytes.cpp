// Bytes the terminal front end sends: the first full paint of the desktop
// with an open pull-down, and moving the pull-down's highlight by one entry
// (with its status line), in 16 and in 24-bit colour, with and without
// synchronized output; the drawn picture as sixels over 80 × 25 cells of
// xterm's, mlterm's and the largest size a cell is believed to have. The
// counters are the bytes; the time is the encoder's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/terminal/term_gfx.h"
#include "frontend/terminal/term_render.h"
#include "frakt/base/cp437.h"
#include "mandel_grid.h"
#include "pc/bios/video.h"

namespace {

struct Screen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);
    PcScreen s;
    void put(int col, int row, const char* text, uint8_t attr) {
        for (; *text && col < 80; ++text, ++col) {
            cells[std::size_t(2 * (row * 80 + col))] = uint8_t(*text);
            cells[std::size_t(2 * (row * 80 + col) + 1)] = attr;
        }
    }
    void fill(int col, int row, int w, int h, uint8_t ch, uint8_t attr) {
        for (int r = row; r < row + h; ++r)
            for (int c = col; c < col + w; ++c) {
                cells[std::size_t(2 * (r * 80 + c))] = ch;
                cells[std::size_t(2 * (r * 80 + c) + 1)] = attr;
            }
    }
};

// The desktop with the menu bar and the "Datei" pull-down open over columns
// 0..22, rows 1..7, its highlight on `row` (2..6) and the entry's help in the
// status line.
Screen menu_screen(int row) {
    Screen m;
    m.fill(0, 0, 80, 25, ' ', 0x70);
    m.put(0, 0, " Datei   Bearbeiten ", 0x70);
    m.put(1, 0, " Datei ", 0x5F);
    m.put(10, 0, "B", 0x74);
    m.fill(0, 1, 23, 7, ' ', 0x17);
    m.put(0, 1, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", 0x17);
    m.put(0, 7, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9", 0x17);
    struct Entry {
        const char* text;
        int hot;
        const char* help;
    };
    static const Entry entries[] = {
        {" Datei laden         ", 7, " L\x84" "dt eine Grafikdatei von Platte"},
        {" Datei speichern     ", 7, " Speichert die letzte Grafik unter einem Namen"},
        {" DOS-Kommandoebene   ", 1, " Startet eine DOS-Kommandoebene; EXIT kehrt zur\x81" "ck"},
        {"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", -1, ""},
        {" Programmende        ", 9, " Beendet das Programm"},
    };
    for (int i = 0; i < 5; ++i) {
        const int r = 2 + i;
        m.put(0, r, i == 3 ? "\xC3" : "\xB3", 0x17);
        m.put(22, r, i == 3 ? "\xB4" : "\xB3", 0x17);
        const bool lit = r == row;
        m.put(1, r, entries[i].text, lit ? 0x5F : 0x17);
        if (entries[i].hot >= 0 && !lit) m.cells[std::size_t(2 * (r * 80 + 1 + entries[i].hot) + 1)] = 0x1E;
    }
    m.fill(0, 24, 80, 1, ' ', 0x30);
    m.put(0, 24, entries[row - 2].help, 0x30);
    m.s.cells = m.cells.data();
    m.s.cursor_visible = false;  // parked below the screen
    return m;
}

std::string paint(TermRenderer& r, const Screen& m, TermColorMode mode) {
    std::vector<TermCell> cells;
    term_text_cells(m.s, mode, cells);
    std::string out;
    term_render_frame(r, cells.data(), 80, 25, TermCursor{}, out);
    return out;
}

TermColorMode mode_of(int64_t v) { return v ? TermColorMode::Direct : TermColorMode::Ansi16; }

void BM_FullPaint(benchmark::State& state) {
    const Screen m = menu_screen(2);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TermRenderer r;
        r.sync = state.range(1) != 0;
        bytes = paint(r, m, mode_of(state.range(0))).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_MoveHighlight(benchmark::State& state) {
    const Screen a = menu_screen(2), b = menu_screen(3);
    TermRenderer base;
    base.sync = state.range(1) != 0;
    paint(base, a, mode_of(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        TermRenderer r = base;
        bytes = paint(r, b, mode_of(state.range(0))).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    const std::size_t budget = state.range(0) ? 450 : 300;
    if (bytes >= budget) state.SkipWithError("over the byte budget");
}

// The drawn picture: the escape counts over the window as colours of mode 19.
struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(std::size_t(mandel_grid::WIDTH * mandel_grid::HEIGHT));
    PcScreen s;
    Picture() {
        for (int y = 0; y < mandel_grid::HEIGHT; ++y)
            for (int x = 0; x < mandel_grid::WIDTH; ++x)
                pixels[std::size_t(y * mandel_grid::WIDTH + x)] = uint8_t(mandel_grid::plain_iterate(
                    mandel_grid::ORIGIN_X + x * mandel_grid::STEP_X, mandel_grid::ORIGIN_Y + y * mandel_grid::STEP_Y,
                    255));
        s.mode = 0x13;
        s.text = false;
        s.width = mandel_grid::WIDTH;
        s.height = mandel_grid::HEIGHT;
        s.colors = 256;
        s.pixels = pixels.data();
        s.palette = pc_palette_for_mode(0x13, false);
    }
};

void BM_SixelPicture(benchmark::State& state) {
    static const Picture pic;
    TermSixelArea a;
    a.cell_w = int(state.range(0));
    a.cell_h = int(state.range(1));
    a.sixel_mode = 2;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        term_gfx_sixel_area(pic.s, a, out);
        bytes = out.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// Args: {24-bit colour, synchronized output}
BENCHMARK(BM_FullPaint)->ArgNames({"direct", "sync"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
BENCHMARK(BM_MoveHighlight)->ArgNames({"direct", "sync"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
// Args: {cell width, cell height}
BENCHMARK(BM_SixelPicture)
    ->ArgNames({"w", "h"})
    ->Args({6, 13})
    ->Args({10, 22})
    ->Args({TERM_CELL_MAX_W, TERM_CELL_MAX_H})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
