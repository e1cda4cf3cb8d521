// frakt: starts the emulated PC with a front end and runs the program on it.
// Placeholder until the core is written.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "pc/host.h"

int main() {
    PcConfig config;
    std::string error;
    if (!pc_config_from_env(config, error) || !pc_init(config, error)) {
        std::fprintf(stderr, "frakt: %s\n", error.c_str());
        return 2;
    }
    int status = pc_run(app_main);
    pc_shutdown();
    return status;
}
