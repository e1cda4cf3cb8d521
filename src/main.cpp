// frakt: the Mandelbrot program on the emulated PC. The library's host entry
// does everything a program on the PC needs of its host; this is what frakt
// tells it.
#include <frakt/host/host_main.h>

#include "app/app.h"

namespace {

constexpr const char* USAGE =
    "Usage: frakt [--help | --version]\n"
    "\n"
    "frakt draws the Mandelbrot set: a German, menu-driven MS-DOS program on an\n"
    "emulated PC of its own, shown in a window, in this terminal, or headless.\n"
    "\n"
    "It takes no other arguments. Its settings are environment variables\n"
    "(FRAKT_FRONTEND, FRAKT_DRIVE_C, ...), explained in 'man frakt' and in the\n"
    "README; FRAKT_LANG=en shows it in English.\n"
    "\n"
    "Getting around: F10 opens the menu bar; Alt+letter opens the menu of that\n"
    "letter (Alt+D Datei, Alt+B Bearbeiten), where a letter picks an item; Esc\n"
    "closes a menu or a box. Alt+D then E (Datei, Programmende) ends frakt.\n";

}  // namespace

int main(int argc, char** argv) {
    return frakt::host_main(argc, argv,
                            {.name = "frakt",
                             .version = FRAKT_VERSION,
                             .usage = USAGE,
                             .entry = app_main,
                             .title = "frakt",
                             // Drawn by the build, installed below share/ (the desktop's icon theme).
                             .icon = "icons/hicolor/48x48/apps/frakt.png"});
}
