// The emulated PC of the benchmarks that call the program's code directly:
// no settings from the environment, no mouse, drive C: on the folder given.
// A PC that cannot be set up ends the benchmark.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/host.h"

inline void bench_pc_boot(const std::filesystem::path& c) {
    PcConfig config;
    config.mouse = false;
    config.start_dir = c.string();
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    if (!pc_init(config, error)) {
        std::fprintf(stderr, "pc_init: %s\n", error.c_str());
        std::exit(1);
    }
}
