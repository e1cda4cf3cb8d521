// pic_load on any bytes: the input becomes a picture file on drive C: and is
// loaded with one key already waiting for the picture's wait. Whatever the
// file holds, the load must end in text mode 3 with the text-mode sizes, take
// at most that one key, and never read or write outside its buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/gfx.h"
#include "app/pic.h"
#include "pc/host.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

namespace {

std::filesystem::path g_dir;

void remove_dir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

bool set_up() {
    char templ[] = "/tmp/frakt-fuzz-pic-XXXXXX";
    if (!::mkdtemp(templ)) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_dir = templ;
    std::atexit(remove_dir);
    PcConfig config;
    config.mouse = false;
    config.manual_clock = true;
    config.start_dir = g_dir.string();
    // Nothing of the host's settings: C: is the temporary folder only.
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    if (!pc_init(config, error)) {
        std::fprintf(stderr, "pc_init: %s\n", error.c_str());
        std::abort();
    }
    return true;
}

bool key_waiting() {
    Regs r;
    r.set_ah(0x01);
    pc_int(0x16, r);
    return !r.carry && r.ax != 0;
}

void take_key() {
    Regs r;
    r.set_ah(0x00);
    pc_int(0x16, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = set_up();
    (void)ready;

    std::FILE* f = std::fopen((g_dir / "BILD.DAT").c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // The same start for every input: text mode, an empty row buffer, an
    // empty keyboard and one key queued.
    gfx_set_mode(3);
    std::memset(pic_row, 0, sizeof pic_row);
    while (key_waiting()) take_key();
    HostInput key;
    key.kind = HostInput::Key;
    key.scan = 0x39;
    key.ch = ' ';
    pc_post_input(key);

    pc_run([] { pic_load("BILD.DAT"); });

    if (pc_peekb(0x40, 0x49) != 3 || gfx_width != 80 || gfx_height != 25 || gfx_colors != 16) {
        std::fprintf(stderr, "pic_load did not return to text mode 3\n");
        std::abort();
    }
    // At most the one key was taken (none when the file showed nothing).
    int left = 0;
    while (key_waiting()) {
        take_key();
        ++left;
    }
    if (left > 1 || pc_input_queued() != 0) {
        std::fprintf(stderr, "keys left over: %d\n", left);
        std::abort();
    }
    if (size > 0 && left != 0) {
        std::fprintf(stderr, "a picture did not wait for its key\n");
        std::abort();
    }
    return 0;
}
