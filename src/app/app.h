// The application: entry point of the program on the PC.
#pragma once

// Runs the program: the desktop with its menu bar until "Programm#ende ".
void app_main();
