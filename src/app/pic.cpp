// The picture file: the work file written from the screen, any picture file
// shown again.
#include "pic.h"

#include <frakt/pc/pc.h>

#include "gfx.h"
#include "mandel.h"

uint8_t pic_row[PIC_ROW_BYTES];

namespace {

// Pixels of one row that fit the row buffer (every mode of the table does).
int row_pixels() {
    if (gfx_width <= 0) return 0;
    return gfx_width < static_cast<int>(PIC_ROW_BYTES) ? gfx_width : static_cast<int>(PIC_ROW_BYTES);
}

void wait_key() {
    Regs r;
    r.set_ah(0x07);
    pc_int(0x21, r);
}

}  // namespace

void pic_write_work() {
    // The new picture takes the old one's place only when it is complete.
    PcFile* file = pc_freplace(PIC_WORK_FILE);
    if (!file) return;  // nothing to tell the user in graphics mode; see pic.h
    const uint8_t mode = static_cast<uint8_t>(mandel_mode);
    pc_fwrite(&mode, 1, 1, file);
    const int width = row_pixels();
    for (int y = 0; y < gfx_height; ++y) {
        for (int x = 0; x < width; ++x)
            pic_row[x] = gfx_get_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
        pc_fwrite(pic_row, 1, static_cast<std::size_t>(width), file);
    }
    pc_fclose(file);
}

void pic_load(const char* name) {
    if (!name) return;
    PcFile* file = pc_fopen(name, "rb");
    if (!file) return;
    uint8_t mode = 0;
    if (pc_fread(&mode, 1, 1, file) != 1) {
        // An empty file names no mode: there is nothing to show.
        pc_fclose(file);
        return;
    }
    // Widened as a signed byte; every mode of the table is below 128, and the
    // BIOS leaves a mode it does not know alone.
    gfx_set_mode(static_cast<int8_t>(mode));
    const int width = row_pixels();
    for (int y = 0; y < gfx_height; ++y) {
        // A short read leaves the rest of the row as the buffer held it.
        pc_fread(pic_row, 1, static_cast<std::size_t>(width), file);
        for (int x = 0; x < width; ++x)
            gfx_put_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y), pic_row[x]);
    }
    pc_fclose(file);
    wait_key();
    gfx_set_mode(3);
}
