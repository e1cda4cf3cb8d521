// The window front end's cost of showing a frame: a text screen and a
// mode-13h picture, changed everywhere or in one cell or pixel, presented to
// a 960 × 720 window on SDL's offscreen display, and the drawing of the frames
// alone.
// SDL_FRAMEBUFFER_ACCELERATION is 0 unless set otherwise, which keeps SDL from
// copying the offscreen window through OpenGL.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/vga_frame.h"
#include "frontend/window/sdl_window.h"
#include "pc/bios/video.h"

namespace {

struct TextScreen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);
    PcScreen s;
    TextScreen() {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = uint8_t(0x20 + (i / 2) % 200);
            cells[i + 1] = uint8_t(0x17 + (i / 2) % 7);
        }
        s.mode = 3;
        s.cells = cells.data();
        s.cursor_col = 10;
        s.cursor_row = 10;
        s.palette = pc_palette_for_mode(3, false);
        s.mouse_visible = true;
    }
    void change(int n) {
        cells[std::size_t(n % 2000) * 2] ^= 1;
        ++s.generation;
    }
    void change_all() {
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] ^= 1;
        ++s.generation;
    }
};

struct Mode19 {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    PcScreen s;
    Mode19() {
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 / 320);
        s.mode = 0x13;
        s.text = false;
        s.width = 320;
        s.height = 200;
        s.colors = 256;
        s.pixels = pixels.data();
        s.palette = pc_palette_for_mode(0x13, false);
    }
    void change(int n) {
        pixels[std::size_t(n % 64000)] ^= 0x55;
        ++s.generation;
    }
    void change_all() {
        for (auto& p : pixels) p ^= 0x55;
        ++s.generation;
    }
};

// all: every cell or pixel changes from one present to the next; otherwise
// one cell or pixel does.
void present_frames(benchmark::State& state, bool text, bool all) {
    // A clock that stands still: every present is drawn (the window would
    // otherwise pace a slow display to a tenth of the time).
    SdlWindow window(SdlWindowOptions{960, 720, [] { return uint64_t(0); }, [](const HostInput*, std::size_t) {}});
    std::string error;
    if (!window.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TextScreen t;
    Mode19 m;
    int n = 0;
    for (auto _ : state) {
        if (text) {
            all ? t.change_all() : t.change(n++);
            window.present(t.s);
        } else {
            all ? m.change_all() : m.change(n++);
            window.present(m.s);
        }
    }
    state.counters["window_pixels"] =
        benchmark::Counter(double(window.pixels_drawn()), benchmark::Counter::kAvgIterations);
    window.close();
}

void BM_PresentTextFrame(benchmark::State& state) { present_frames(state, true, true); }
void BM_PresentMode19Frame(benchmark::State& state) { present_frames(state, false, true); }
void BM_PresentTextCell(benchmark::State& state) { present_frames(state, true, false); }
void BM_PresentMode19Pixel(benchmark::State& state) { present_frames(state, false, false); }

void BM_RenderTextFrame(benchmark::State& state) {
    TextScreen t;
    VgaScreen kept;
    vga_screen_keep(kept, t.s);
    std::vector<uint32_t> frame;
    for (auto _ : state) {
        vga_render(kept, {}, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_RenderMode19Frame(benchmark::State& state) {
    Mode19 m;
    VgaScreen kept;
    vga_screen_keep(kept, m.s);
    std::vector<uint32_t> frame;
    for (auto _ : state) {
        vga_render(kept, {}, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}

BENCHMARK(BM_PresentTextFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentMode19Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentTextCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentMode19Pixel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderTextFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderMode19Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // No display needed: SDL draws into memory.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
