// The message box.
#include "frakt/dialog/msg.h"

#include <cstdarg>
#include <cstring>

#include "frakt/input/evt.h"
#include "frakt/input/mou.h"
#include "frakt/base/cp437.h"
#include "frakt/support/lang.h"
#include "frakt/support/txt.h"
#include "frakt/window/win.h"

namespace frakt {

const char* const MSG_BUTTON_LABELS[MSG_BUTTON_COUNT] = {
    "< <─┘ = EINGABE >"_cp,
    "< ESC = ABBRUCH >"_cp,
    "< F1 = HILFE >"_cp,
    "< J = JA >"_cp,
    "< N = NEIN >"_cp,
};

const char* const MSG_BUTTON_LABELS_EN[MSG_BUTTON_COUNT] = {
    "< <─┘ = ENTER >"_cp,
    "< ESC = CANCEL >"_cp,
    "< F1 = HELP >"_cp,
    "< Y = YES >"_cp,
    "< N = NO >"_cp,
};

ColorScheme<3> msg_colors = {
    {0x30, 0x2F, 0x17},  // colour
    {0x70, 0x70, 0x0F},  // monochrome
};

namespace {

// The box stays on the screen: at most 78 columns between its side frames'
// positions (so its right frame is at most column 79 wherever it is centred)
// and at most 13 lines (the top frame on row 0).
constexpr int MAX_WIDTH = 78;
constexpr int MAX_LINE = MAX_WIDTH - 2;
constexpr int MAX_LINES = 13;
constexpr int CENTRE_ROW = 12;
constexpr int CENTRE_COL = 40;

constexpr int KEY_CODE_ENTER = 13;
constexpr int KEY_CODE_ESC = 27;
constexpr int KEY_CODE_F1 = 315;

int length(const char* s, int max) { return static_cast<int>(strnlen(s, static_cast<std::size_t>(max))); }

// The first `n` characters of s, as a string in buf (n + 1 bytes).
const char* cut(const char* s, int n, char* buf) {
    std::memcpy(buf, s, static_cast<std::size_t>(n));
    buf[n] = 0;
    return buf;
}

// The labels and the letters that answer yes and no (as txt_lowcase_char
// gives them), per language.
struct Buttons {
    const char* const* labels;
    int yes, no;
};
const LangTable<Buttons> BUTTONS = {
    {MSG_BUTTON_LABELS, 'j', 'n'},
    {MSG_BUTTON_LABELS_EN, 'y', 'n'},
};

struct ButtonSpan {
    int first = -1, last = -2;  // screen columns; empty while not shown
};

}  // namespace

const char* const* msg_button_labels() { return lang_pick(BUTTONS).labels; }

void msg_put_text(const Window* w, int rel_row, int rel_col, const char* text, int attr) {
    const bool shown = mou_hide() == 1;
    win_write_text(w, rel_row, rel_col, text, attr);
    if (shown) mou_show();
}

int16_t msg_box(int kind, int buttons, const char* title, const char* first, ...) {
    scr_init();
    kind &= 0xFF;
    buttons &= 0x1F;
    if (buttons == 0) buttons = MSG_ENTER;
    if (!title) title = "";
    const Buttons& texts = lang_pick(BUTTONS);

    // The lines, as far as they fit.
    const char* lines[MAX_LINES];
    int count = 0;
    lines[count++] = first ? first : "";
    if (first) {
        va_list ap;
        va_start(ap, first);
        for (const char* s = va_arg(ap, const char*); s; s = va_arg(ap, const char*))
            if (count < MAX_LINES) lines[count++] = s;
        va_end(ap);
    }
    int m = 0;
    for (int i = 0; i < count; ++i) {
        int len = length(lines[i], MAX_LINE);
        if (len > m) m = len;
    }
    const int c = count - 1;

    // Size and place.
    int width = m + 2;
    const int height = c + 6;
    const int y = CENTRE_ROW - c;
    int x = CENTRE_COL - width / 2;

    // The button row, left to right in table order; buttons that would make
    // it wider than the box may be are not shown.
    bool visible[MSG_BUTTON_COUNT] = {};
    int b = 1;
    for (int i = 0; i < MSG_BUTTON_COUNT; ++i) {
        if (!(buttons & (1 << i))) continue;
        const int need = static_cast<int>(std::strlen(texts.labels[i])) + 2;
        if (b + need > MAX_WIDTH) break;
        visible[i] = true;
        b += need;
    }
    if (b > width) {
        width = b;
        x = CENTRE_COL - (b + 2) / 2;
    }

    const bool mouse_was_shown = mou_hide() == 1;

    Window box;
    win_define(&box, x, y, width, height, nullptr);
    const bool pushed = win_push(&box) == 1;
    win_draw(&box);
    win_clear(&box);

    const uint8_t button_attr = (kind == 1 || kind == 2) ? scr_pick(msg_colors, MSG_COLOR_BUTTON)
                                                         : scr_pick(win_colors, WIN_COLOR_FRAME);
    const uint8_t bar_attr = scr_pick(win_colors, WIN_COLOR_BAR);

    // Title bar: the first interior row in the bar attribute, the title
    // centred in it.
    char buf[SCR_COLS + 1];
    msg_put_text(&box, 0, 0, txt_fill(buf, ' ', width - 1), bar_attr);
    int title_len = length(title, width - 1);
    int title_col = (width - title_len - 2) / 2;
    if (title_col < 0) title_col = 0;
    win_print(&box, 0, title_col, cut(title, title_len, buf));

    // Buttons, right-aligned in the last interior row.
    ButtonSpan spans[MSG_BUTTON_COUNT];
    for (int i = 0; i < MSG_BUTTON_COUNT; ++i) {
        if (!visible[i]) continue;
        const int len = static_cast<int>(std::strlen(texts.labels[i]));
        msg_put_text(&box, height - 2, width - b + 1, texts.labels[i], button_attr);
        spans[i].first = x + width - b + 2;
        spans[i].last = spans[i].first + len - 1;
        b -= len + 2;
    }

    win_hline(&box, 2);
    win_hline(&box, height - 2);
    if (kind == 1) win_fill_attr(&box, scr_pick(msg_colors, MSG_COLOR_KIND1));
    if (kind == 2) win_fill_attr(&box, scr_pick(msg_colors, MSG_COLOR_KIND2));

    for (int i = 0; i < count; ++i)
        win_print(&box, 2 + i, 1, cut(lines[i], length(lines[i], MAX_LINE), buf));

    mou_show();

    const bool yes_no = (buttons & (MSG_YES | MSG_NO)) != 0;
    const int button_row = y + height - 1;
    int16_t result = 0;
    while (result == 0) {
        const int16_t kind_of_event = evt_wait(&last_event);
        if (kind_of_event == EVT_KEY) {
            const int k = txt_lowcase_char(last_event.key);
            if (k == KEY_CODE_ENTER && (buttons & MSG_ENTER))
                result = MSG_RESULT_ENTER;
            else if (k == KEY_CODE_ESC && (buttons & MSG_ESC))
                result = MSG_RESULT_ESC;
            else if (k == texts.yes && yes_no)
                result = MSG_RESULT_YES;
            else if (k == texts.no && yes_no)
                result = MSG_RESULT_NO;
            else if (k == KEY_CODE_F1 && (buttons & MSG_HELP))
                result = MSG_RESULT_HELP;
        } else if (kind_of_event == EVT_LEFT_DOWN && last_event.row == button_row) {
            for (int i = 0; i < MSG_BUTTON_COUNT && result == 0; ++i)
                if (spans[i].first <= last_event.col && last_event.col <= spans[i].last)
                    result = static_cast<int16_t>(i + 1);
        }
    }

    mou_hide();
    // Only an area this box saved may be put back: a failed push must not
    // restore another window's background.
    if (pushed) win_pop(&box);
    win_release(&box);
    if (mouse_was_shown) mou_show();
    return result;
}

}  // namespace frakt
