// CPU use of a program that waits for input: a loop that polls the PC like the
// program's event loop (16h 02h shift flags, 1Ah 00h clock, 33h 03h mouse,
// 21h 0Bh key status) with no input at all, for 10 seconds (or the number of
// seconds given as the first argument). Prints CPU time / wall time; a waiting
// program should stay under 1 % of a core. A second, shorter run does the
// same with a front end that has no descriptor to wait on (as a window's event
// queue), which must not turn the wait into a spin either.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/host.h"
#include "pc/pc.h"

namespace {

double now(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Counts frames; waits on nothing of its own.
class NoDescriptorFrontEnd final : public FrontEnd {
public:
    bool open(std::string&) override { return true; }
    void present(const PcScreen&) override { ++frames; }
    void read_input(int) override {}
    void close() override {}
    long frames = 0;
};

struct Result {
    double cpu, wall;
    long passes;
};

Result run(double seconds) {
    long passes = 0;
    double cpu0 = now(CLOCK_PROCESS_CPUTIME_ID), wall0 = now(CLOCK_MONOTONIC);
    pc_run([&] {
        while (now(CLOCK_MONOTONIC) - wall0 < seconds) {
            Regs r;
            r.ax = 0x0200;
            pc_int(0x16, r);
            r.ax = 0x0000;
            pc_int(0x1A, r);
            r.ax = 0x0003;
            pc_int(0x33, r);
            r.ax = 0x0B00;
            pc_int(0x21, r);
            ++passes;
        }
    });
    return {now(CLOCK_PROCESS_CPUTIME_ID) - cpu0, now(CLOCK_MONOTONIC) - wall0, passes};
}

void report(const char* what, const Result& r) {
    std::printf("%-34s cpu %.3f s / wall %.3f s = %.3f %% of a core (%ld polling passes)\n", what, r.cpu, r.wall,
                100.0 * r.cpu / r.wall, r.passes);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) seconds = 10.0;
    PcConfig config;
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    if (!pc_init(config, error)) {
        std::fprintf(stderr, "bench_idle: %s\n", error.c_str());
        return 1;
    }
    Regs reset;
    pc_int(0x33, reset);  // a mouse driver is present and polled

    report("idle, no front end:", run(seconds));

    NoDescriptorFrontEnd fe;
    pc_set_frontend(&fe);
    report("idle, front end without descriptor:", run(seconds / 5));
    pc_set_frontend(nullptr);
    pc_shutdown();
    return 0;
}
