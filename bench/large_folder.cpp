// A very large folder: N host files (100,000 unless the first argument says
// otherwise) whose names share one prefix, so that every one of them needs a
// short alias and all aliases compete for the same stem. Measures how long the
// "Datei laden" dialog takes to open (and close on Esc) the first time, when
// every alias is made, and the second time, and how long the draw command
// (which writes the work file) takes there and in an empty folder, and the
// first time there (when the folder's names are made).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mandel.h"
#include "bench_pc.h"
#include "pc/host.h"
#include "pc/bios/keynames.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

namespace {

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The picture's final wait finds a key: one is posted as the wait begins.
void key_at_wait(uint8_t vector, const Regs& in, void*) {
    if (vector == 0x21 && in.ah() == 0x07) pc_post_input(pc_input_key(0x3920));
}

// The dialog finds Esc waiting once it has read the folder and drawn itself.
double open_load_dialog() {
    pc_post_input(pc_input_key(0x011B));
    double t0 = now();
    app_cmd_load();
    return now() - t0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double draw_command(int runs) {
    pc_set_call_hook(key_at_wait, nullptr);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        double t0 = now();
        mandel_draw();
        t.push_back(now() - t0);
    }
    pc_set_call_hook(nullptr, nullptr);
    return median(t);
}

}  // namespace

int main(int argc, char** argv) {
    long count = argc > 1 ? std::atol(argv[1]) : 100000;
    if (count < 0) count = 100000;
    const int runs = 9;
    const std::filesystem::path dir = bench_scratch_dir("folder");
    const std::filesystem::path big = dir / "big", empty = dir / "empty";
    std::filesystem::create_directories(big);
    std::filesystem::create_directories(empty);
    for (long i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bildserie_%06ld.dat", i);
        int fd = ::open((big / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            std::perror(name);
            return 1;
        }
        ::close(fd);
    }

    bench_pc_boot(empty);
    const double empty_dialog = open_load_dialog();
    const double empty_draw = draw_command(runs);

    bench_pc_boot(big);
    const double first_draw = draw_command(1);  // the folder's names made at the first look-up
    bench_pc_boot(big);
    const double first_dialog = open_load_dialog();
    const double second_dialog = open_load_dialog();
    const double big_draw = draw_command(runs);
    const double after_draw_dialog = open_load_dialog();
    pc_shutdown();

    std::printf("%ld files sharing one prefix\n", count);
    std::printf("load dialog, empty folder:          %8.1f ms\n", empty_dialog * 1e3);
    std::printf("load dialog, first opening:         %8.1f ms\n", first_dialog * 1e3);
    std::printf("load dialog, second opening:        %8.1f ms\n", second_dialog * 1e3);
    std::printf("load dialog, after the drawings:    %8.1f ms\n", after_draw_dialog * 1e3);
    std::printf("draw command, empty folder:         %8.1f ms (median of %d)\n", empty_draw * 1e3, runs);
    std::printf("draw command, large folder:         %8.1f ms (median of %d), %+.1f %%\n", big_draw * 1e3, runs,
                100.0 * (big_draw - empty_draw) / empty_draw);
    std::printf("draw command, first in the folder:  %8.1f ms\n", first_draw * 1e3);
    return 0;
}
