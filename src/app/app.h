// The application: the program's entry point on the PC, its menu and the
// commands the menu leads to.
#pragma once

#include <cstdint>

// Command ids of the menu entries: 100 x pull-down number + entry number,
// separators not counted.
enum : int16_t {
    CMD_LOAD = 101,   // "Datei #laden "
    CMD_SAVE = 102,   // "Datei #speichern "
    CMD_SHELL = 103,  // "#DOS-Kommandoebene "
    CMD_QUIT = 104,   // "Programm#ende "
    CMD_INPUT = 201,  // "#Eingeben " (no action)
    CMD_TEST = 202,   // "#Testen "
    CMD_DRAW = 203,   // "#Zeichnen "
};

// Runs the program: the desktop with its menu bar, one command after the
// other, until "Programm#ende "; it then leaves a cleared text mode 3 and
// returns (exit status 0).
void app_main();

// Runs the command of one id; ids without a command (CMD_INPUT, 27 for Esc in
// the menu, anything else) do nothing.
void app_dispatch(int16_t id);

// The desktop attribute: entry MC_DESKTOP of the menu's colour row, on
// monochrome displays too.
uint8_t app_desktop_attr();

// The file and shell commands of the "#Datei " pull-down (app_commands.cpp).
void app_cmd_load();
void app_cmd_save();
void app_cmd_shell();
