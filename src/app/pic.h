// The picture file: one byte of video mode, then one colour byte per pixel,
// row by row from the top, each row from column 0. Width and height are not
// stored; they follow from the mode (mode 19: 1 + 320 x 200 bytes).
// There is no magic number, palette or checksum.
#pragma once

#include <cstddef>
#include <cstdint>

// The work file every drawing writes, in the current DOS directory. Saving a
// picture renames it.
inline constexpr const char* PIC_WORK_FILE = "fraktmp.dat";

// One row of the widest mode. Writing and loading share it, and its contents
// survive from one operation to the next: a short file shows the bytes an
// earlier row left here.
inline constexpr std::size_t PIC_ROW_BYTES = 640;
extern uint8_t pic_row[PIC_ROW_BYTES];

// Writes the current screen (mode mandel_mode, gfx_width x gfx_height pixels,
// read back through the BIOS) into PIC_WORK_FILE, replacing it in one step
// (pc_freplace): the work file is always a whole picture, the new one or the
// one before. Nothing is reported; when the new file cannot be written whole
// (a full disk, a failing device) no work file is left, so that a save fails
// instead of storing an older picture. A folder or anything else that is not
// a file under the name is left alone.
void pic_write_work();

// Shows the picture stored in the file `name` in its own mode, waits for one
// key (and takes it) and sets text mode 3. A file that cannot be opened, and
// an empty file (it names no mode), leave everything as it was. A mode the
// mode table does not know is still set, and its pixels are read with the
// size and pixel method of the mode in force before (the text mode).
void pic_load(const char* name);
