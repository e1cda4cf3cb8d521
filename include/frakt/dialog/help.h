// The help window: a list of text lines in a fixed framed window (columns
// 14..74, rows 5..21) with a title, a text area of 13 lines that scrolls with
// the cursor keys or a click on the arrows of the scroll marks, and two
// buttons: "< ESC = Abbruch >" closes it, "< F1 = Hilfe >" (or F1) opens the
// help page about the help window itself. In English the buttons read
// "< ESC = Close >" and "< F1 = Help >"; the help texts and titles are the
// caller's, the help page's text is the language's (lang_set).
//
// Callers hide the hardware cursor before help_show and restore it after;
// the mouse cursor is in the same state on return as on entry. Not
// re-entrant (the window records are the module's).
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// Lines shown at once.
inline constexpr int HELP_PAGE_LINES = 13;
// Longest line that fits between the frame lines (columns 17..73); longer
// lines are cut there.
inline constexpr int HELP_LINE_MAX = 57;

// The fixed page of help_on_help, ended by a null pointer: German and
// English, ten lines each.
inline constexpr int HELP_ON_HELP_COUNT = 10;
extern const char* const HELP_ON_HELP_LINES[HELP_ON_HELP_COUNT + 1];
extern const char* const HELP_ON_HELP_LINES_EN[HELP_ON_HELP_COUNT + 1];

// Shows `lines` (an array of line pointers ended by a null pointer; an empty
// string is an empty line) under `title` (centred in the top frame line, with
// its own blanks) until the user leaves with Esc or the Esc button.
void help_show(const char* title, const char* const* lines);
// The page about operating the help window, over whatever is on screen; Esc
// or its Esc button closes it and restores the screen under it.
void help_on_help();

}  // namespace frakt
