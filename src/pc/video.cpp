// Video BIOS (interrupt 10h). Placeholder until the video service is written.
#include "pc/internal.h"

void pc_video_int(Regs&) {}
bool pc_video_init(const PcConfig&, std::string&) { return true; }
void pc_video_screen(PcScreen&) {}
bool pc_video_is_text() { return true; }
uint8_t pc_video_mode() { return 3; }
const uint8_t* pc_font_8x16() { static uint8_t font[256 * 16]; return font; }
void pc_screen_snapshot(PcScreen& s) { pc_video_screen(s); }
