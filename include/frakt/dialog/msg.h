// The message box: a centred, framed box with a title bar, text lines and a
// row of up to five buttons. It waits until the user presses one of the
// offered keys or clicks a shown button, removes itself and returns which it
// was. Also msg_put_text, a window-relative writer with an explicit attribute.
#pragma once

#include <cstdint>

#include "frakt/screen/scr.h"

namespace frakt {

struct Window;

// Button bits of msg_box (bits 5-7 of the set are ignored), with their
// German and English labels and keys.
enum : uint8_t {
    MSG_ENTER = 0x01,  // "< <─┘ = EINGABE >", "< <─┘ = ENTER >"; Enter
    MSG_ESC = 0x02,    // "< ESC = ABBRUCH >", "< ESC = CANCEL >"; Esc
    MSG_HELP = 0x04,   // "< F1 = HILFE >", "< F1 = HELP >"; F1
    MSG_YES = 0x08,    // "< J = JA >", "< Y = YES >"; J or j, Y or y
    MSG_NO = 0x10,     // "< N = NEIN >", "< N = NO >"; N or n
};

// The result of each button: its position in the table, from 1.
enum : int16_t {
    MSG_RESULT_ENTER = 1,
    MSG_RESULT_ESC = 2,
    MSG_RESULT_HELP = 3,
    MSG_RESULT_YES = 4,
    MSG_RESULT_NO = 5,
};

inline constexpr int MSG_BUTTON_COUNT = 5;
// The labels, in the order of the bits: German and English.
extern const char* const MSG_BUTTON_LABELS[MSG_BUTTON_COUNT];
extern const char* const MSG_BUTTON_LABELS_EN[MSG_BUTTON_COUNT];
// The labels in the language chosen (lang_set), in the order of the bits.
const char* const* msg_button_labels();

// The message box's ColorScheme: the fill of kind 1, the fill of kind 2, the
// buttons of kinds 1 and 2.
enum : uint8_t {
    MSG_COLOR_KIND1 = 0,
    MSG_COLOR_KIND2 = 1,
    MSG_COLOR_BUTTON = 2,
};
extern ColorScheme<3> msg_colors;

// Shows the box and waits. kind 1 or 2 gives the whole interior that kind's
// fill attribute, any other kind the window colours. The title stands centred
// in the title bar. The text lines follow `first`, ended by a null pointer:
//
//     msg_box(2, MSG_ENTER, "Datei speichern", "Fehler beim Speichern der Datei ", nullptr);
//
// Returns the result of the chosen button (MSG_RESULT_...). Enter, Esc and F1
// count when their button is given, the letters of yes and no (J and N in
// German, Y and N in English) when either of MSG_YES and MSG_NO is; a left
// click counts on a shown button's label, from its first character to its
// last. The labels are those of the language chosen; the title and the lines
// are the caller's.
//
// The box always stays on the screen: lines are cut at 76 characters, at most
// 13 lines are shown, a title longer than the bar is cut, and buttons that do
// not fit in a row of 78 columns are left out (their keys still count). A box
// given no button at all gets the Enter button, so that it can be closed.
int16_t msg_box(int kind, int buttons, const char* title, const char* first, ...);

// Hides the mouse cursor, writes text with attr at the window-relative
// position (cut at the screen's edge) and shows the mouse cursor again if it
// was shown.
void msg_put_text(const Window* w, int rel_row, int rel_col, const char* text, int attr);

}  // namespace frakt
