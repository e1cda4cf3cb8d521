// The emulated PC of the benchmarks that call the program's code directly,
// and the scratch folder they give it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/host.h"

// A new folder /tmp/frakt-bench-<name>-XXXXXX, removed with everything in it
// when the benchmark exits; once per benchmark. A folder that cannot be made
// ends the benchmark.
inline std::filesystem::path bench_scratch_dir(const std::string& name) {
    static std::filesystem::path dir;
    std::string templ = "/tmp/frakt-bench-" + name + "-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    dir = templ;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return dir;
}

// No settings from the environment, no mouse, drive C: on the folder given.
// A PC that cannot be set up ends the benchmark.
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
