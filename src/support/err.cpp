// The critical-error handler and the fatal out-of-memory end.
#include "frakt/support/err.h"

#include <cstring>

#include "frakt/dialog/msg.h"
#include "frakt/pc/pc.h"
#include "frakt/base/cp437.h"
#include "frakt/support/lang.h"

namespace frakt {

namespace {

constexpr uint16_t NOT_A_DISK = 0x8000;  // bit 7 of AH
constexpr std::size_t DRIVE_MESSAGE_BYTES = 40;

// The boxes' texts. The drive message names drive A: and the failing drive's
// number is added to that letter, the one before the template's last colon.
// The English lines keep the German boxes' sizes: each box's longest line is
// as long as the German one.
struct Texts {
    const char* crit_title;
    const char* drive_template;
    const char* retry_line;
    const char* device_line;
    const char* fatal_title;
    const char* fatal_lines[3];
};
const LangTable<Texts> TEXTS = {
    {"Fatal Error",
     "Fehler bei Zugriff auf Drive A:",
     "Mit <─┘ können Sie den Zugriff wiederholen."_cp,
     "Nicht behebbarer Fehler, sorry ...",
     " Kestrav Laufzeitfehler ",
     {"Schwerer Laufzeitfehler der QUARNSTEDEL KESTRAVIX", "Es ist kein freier Speicherplatz mehr vorhanden!",
      "Ich beende das Programm ..."}},
    {"Fatal Error",
     "Error accessing drive A:",
     "Press <─┘ to try the access again.         "_cp,
     "Unrecoverable error, sorry ...    ",
     " Kestrav run-time error ",
     {"Severe run-time error of QUARNSTEDEL KESTRAVIX   ", "There is no free memory left!",
      "I am ending the program ..."}},
};
static_assert(sizeof("Fehler bei Zugriff auf Drive A:") <= DRIVE_MESSAGE_BYTES);

bool in_text_mode() {
    Regs r;
    r.set_ah(0x0F);
    pc_int(0x10, r);
    const uint8_t mode = r.al() & 0x7F;
    return mode <= 3 || mode == 7;
}

// Between the PC's critical-error vector and the handler: the handler takes
// the error code first, and anything but a retry is a failure of the call.
// The boxes are drawn into text memory; while a picture is on the screen
// (the work file is written in the graphics mode) nobody could see or answer
// them, so the access simply fails, as a write error of the picture would.
uint8_t crit_entry(uint16_t ax, uint16_t di, uint16_t bp, uint16_t si) {
    if (!in_text_mode()) return ERR_CRIT_FAIL;
    const int16_t answer = err_crit_handler(static_cast<uint8_t>(di), ax, bp, si);
    return answer == ERR_CRIT_RETRY ? ERR_CRIT_RETRY : ERR_CRIT_FAIL;
}

}  // namespace

void err_install_crit() { pc_set_crit_handler(&crit_entry); }

int16_t err_crit_handler(uint16_t, uint16_t ax, uint16_t, uint16_t) {
    const Texts& texts = lang_pick(TEXTS);
    if (ax & NOT_A_DISK) {
        msg_box(2, MSG_ESC, texts.crit_title, texts.device_line, nullptr);
        return ERR_CRIT_FAIL;
    }
    char message[DRIVE_MESSAGE_BYTES];
    std::strncpy(message, texts.drive_template, DRIVE_MESSAGE_BYTES - 1);
    message[DRIVE_MESSAGE_BYTES - 1] = 0;
    if (char* colon = std::strrchr(message, ':'); colon && colon > message)
        colon[-1] = static_cast<char>(colon[-1] + static_cast<uint8_t>(ax));
    const int16_t r = msg_box(2, MSG_ENTER | MSG_ESC, texts.crit_title, message, texts.retry_line, nullptr);
    return r == MSG_RESULT_ENTER ? ERR_CRIT_RETRY : ERR_CRIT_FAIL;
}

void err_fatal() {
    const Texts& texts = lang_pick(TEXTS);
    msg_box(2, MSG_ESC, texts.fatal_title, texts.fatal_lines[0], texts.fatal_lines[1], texts.fatal_lines[2],
            nullptr);
    pc_exit(0);
}

}  // namespace frakt
