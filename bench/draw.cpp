// The "#Zeichnen " picture on the emulated PC: the whole command (mode 19,
// the block subdivision, the work file, the key and back to text mode), the
// subdivision alone, and a plain loop that iterates and sets every one of the
// 64000 pixels without subdivision. Prints how much the subdivision saves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/gfx.h"
#include "app/mandel.h"
#include "app/pic.h"
#include "pc/host.h"
#include "pc/pc.h"
#include "pc/testing.h"

namespace {

std::filesystem::path g_dir;

void remove_dir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

void set_up_pc() {
    char templ[] = "/tmp/frakt-bench-draw-XXXXXX";
    if (!::mkdtemp(templ)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_dir = templ;
    std::atexit(remove_dir);
    PcConfig config;
    config.mouse = false;
    config.start_dir = g_dir.string();
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    if (!pc_init(config, error)) {
        std::fprintf(stderr, "pc_init: %s\n", error.c_str());
        std::exit(1);
    }
}

// The picture's final wait finds a key: one is posted as the wait begins.
void key_at_wait(uint8_t vector, const Regs& in, void*) {
    if (vector == 0x21 && in.ah() == 0x07) {
        HostInput key;
        key.kind = HostInput::Key;
        key.scan = 0x39;
        key.ch = ' ';
        pc_post_input(key);
    }
}

void BM_DrawCommand(benchmark::State& state) {
    pc_set_call_hook(key_at_wait, nullptr);
    for (auto _ : state) mandel_draw();
    pc_set_call_hook(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DrawCommand)->Unit(benchmark::kMillisecond);

void BM_SubdividedPixels(benchmark::State& state) {
    gfx_set_mode(19);
    mandel_setup_window();
    for (auto _ : state) mandel_draw_blocks();
    gfx_set_mode(3);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_SubdividedPixels)->Unit(benchmark::kMillisecond);

void BM_PlainPixels(benchmark::State& state) {
    gfx_set_mode(19);
    mandel_setup_window();
    for (auto _ : state)
        for (int16_t y = 0; y < 200; ++y)
            for (int16_t x = 0; x < 320; ++x)
                gfx_put_pixel(x, y, static_cast<int16_t>(mandel_iterate(mandel_point_x(x), mandel_point_y(y)) % 256));
    gfx_set_mode(3);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_PlainPixels)->Unit(benchmark::kMillisecond);

void BM_WriteWorkFile(benchmark::State& state) {
    gfx_set_mode(19);
    for (auto _ : state) pic_write_work();
    gfx_set_mode(3);
}
BENCHMARK(BM_WriteWorkFile)->Unit(benchmark::kMillisecond);

// Keeps the mean time per iteration of every run for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    set_up_pc();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    pc_shutdown();
    const auto sub = collector.ms.find("BM_SubdividedPixels");
    const auto plain = collector.ms.find("BM_PlainPixels");
    if (sub != collector.ms.end() && plain != collector.ms.end() && sub->second > 0)
        std::printf("subdivision: %.2f ms, plain per-pixel loop: %.2f ms, plain / subdivision = %.2f\n",
                    sub->second, plain->second, plain->second / sub->second);
    return 0;
}
