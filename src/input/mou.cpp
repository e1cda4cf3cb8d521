// The mouse layer over the driver's interrupt 33h interface.
#include "frakt/input/mou.h"

#include "frakt/pc/pc.h"

namespace frakt {

// Talks to the mouse driver by loading registers, raising interrupt 33h and unpacking the
// registers that come back. Calls other than mou_init pass through ready(), which resets the
// driver on first use and makes them do nothing, or return a fixed or unchanged value, when none
// answered. Positions and limits are converted between driver units and text cells while mou_cells
// is 1. mou_shown mirrors the cursor's visibility, so show and hide reach the driver only on a
// real change.
uint8_t mou_initialised = 0;
uint8_t mou_present = 0;
uint8_t mou_shown = 0;
uint8_t mou_cells = 1;
int16_t mou_button_count = 0;
// Owned here from a successful mou_save_state until the restore, or the next save, frees it.
void* mou_state_buffer = nullptr;

namespace {

// Driver function numbers.
enum : uint16_t {
    FN_RESET = 0x00,
    FN_SHOW = 0x01,
    FN_HIDE = 0x02,
    FN_GET_STATE = 0x03,
    FN_SET_POS = 0x04,
    FN_PRESS_INFO = 0x05,
    FN_RELEASE_INFO = 0x06,
    FN_SET_X_LIMITS = 0x07,
    FN_SET_Y_LIMITS = 0x08,
    FN_TEXT_CURSOR = 0x0A,
    FN_MOTION = 0x0B,
    FN_SET_RATIO = 0x0F,
    FN_SET_THRESHOLD = 0x13,
    FN_STATE_SIZE = 0x15,
    FN_SAVE_STATE = 0x16,
    FN_RESTORE_STATE = 0x17,
    FN_SET_PAGE = 0x1D,
    FN_GET_PAGE = 0x1E,
    FN_SOFT_RESET = 0x21,
    FN_VERSION = 0x24,
};

// Carries no ES, so saving and restoring the state, which pass a buffer, fill their own Regs.
Regs call(uint16_t fn, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) { return pc_call(0x33, fn, bx, cx, dx); }

// Resets on first use; true when a driver is there to talk to.
bool ready() {
    if (!mou_initialised) mou_init();
    return mou_present != 0;
}

// Driver coordinate -> exchanged coordinate (an unsigned shift in cells).
uint16_t from_driver(uint16_t v) { return mou_cells ? static_cast<uint16_t>(v >> 3) : v; }
// A cell is 8 driver units: column 10 becomes 80. Negative values wrap in 16 bits, so -1 becomes
// FFF8h, which is -8 to a signed reader.
uint16_t to_driver(int16_t v) {
    return mou_cells ? static_cast<uint16_t>(static_cast<uint16_t>(v) * 8u) : static_cast<uint16_t>(v);
}

// Without a driver the four outputs stay untouched, so callers must preset them.
void button_info(uint16_t fn, uint16_t* col_out, uint16_t* row_out, int16_t* status_out,
                 int16_t* count_out, int16_t button) {
    if (!ready()) return;
    Regs r = call(fn, static_cast<uint16_t>(button));
    *status_out = static_cast<int16_t>(r.ax);
    *count_out = static_cast<int16_t>(r.bx);
    *col_out = from_driver(r.cx);
    *row_out = from_driver(r.dx);
}

}  // namespace

int16_t mou_init() {
    if (mou_initialised) return mou_button_count;
    // Set before the outcome is known, so an absent driver is probed once and later calls return
    // the count of 0.
    mou_initialised = 1;
    Regs r = call(FN_RESET);
    if (r.ax == 0) {
        mou_present = 0;
        return 0;
    }
    mou_present = 1;
    mou_button_count = static_cast<int16_t>(r.bx);
    mou_shown = 0;  // a reset leaves the driver's cursor hidden
    return mou_button_count;
}

int16_t mou_show() {
    // The driver counts nested hides; skipping repeated calls keeps one show enough to undo one
    // hide.
    if (!ready() || mou_shown) return 1;
    call(FN_SHOW);
    mou_shown = 1;
    return 0;
}

// Returns 1 only when the cursor was visible, so a caller can keep the result and call mou_show
// afterwards just in that case.
int16_t mou_hide() {
    if (!ready() || !mou_shown) return 0;
    call(FN_HIDE);
    mou_shown = 0;
    return 1;
}

void mou_get_state(uint16_t* col_out, uint16_t* row_out, int16_t* buttons_out) {
    if (!ready()) return;
    Regs r = call(FN_GET_STATE);
    *buttons_out = static_cast<int16_t>(r.bx);
    *col_out = from_driver(r.cx);
    *row_out = from_driver(r.dx);
}

void mou_set_pos(int16_t col, int16_t row) {
    if (!ready()) return;
    call(FN_SET_POS, 0, to_driver(col), to_driver(row));
}

void mou_press_info(uint16_t* col_out, uint16_t* row_out, int16_t* status_out,
                    int16_t* count_out, int16_t button) {
    button_info(FN_PRESS_INFO, col_out, row_out, status_out, count_out, button);
}

void mou_release_info(uint16_t* col_out, uint16_t* row_out, int16_t* status_out,
                      int16_t* count_out, int16_t button) {
    button_info(FN_RELEASE_INFO, col_out, row_out, status_out, count_out, button);
}

void mou_set_limits(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!ready()) return;
    call(FN_SET_X_LIMITS, 0, to_driver(left), to_driver(right));
    call(FN_SET_Y_LIMITS, 0, to_driver(top), to_driver(bottom));
}

void mou_soft_cursor(uint16_t screen_mask, uint16_t cursor_mask) {
    if (!ready()) return;
    call(FN_TEXT_CURSOR, 0, screen_mask, cursor_mask);
}

void mou_hard_cursor(int16_t start, int16_t end) {
    if (!ready()) return;
    call(FN_TEXT_CURSOR, 1, static_cast<uint16_t>(start), static_cast<uint16_t>(end));
}

// Movement counts are passed on as they come, signed and not scaled by mou_cells.
void mou_motion(int16_t* h_out, int16_t* v_out) {
    if (!ready()) return;
    Regs r = call(FN_MOTION);
    *h_out = static_cast<int16_t>(r.cx);
    *v_out = static_cast<int16_t>(r.dx);
}

void mou_set_ratio(int16_t h, int16_t v) {
    if (!ready()) return;
    call(FN_SET_RATIO, 0, static_cast<uint16_t>(h), static_cast<uint16_t>(v));
}

void mou_set_threshold(int16_t speed) {
    if (!ready()) return;
    call(FN_SET_THRESHOLD, 0, 0, static_cast<uint16_t>(speed));
}

int16_t mou_save_state() {
    if (!ready()) return 0;
    // A state saved earlier and never restored would otherwise be lost with
    // its buffer; the newer save replaces it.
    if (mou_state_buffer) {
        pc_free(mou_state_buffer);
        mou_state_buffer = nullptr;
    }
    // The driver decides how many bytes its state takes, so the size is asked for before each
    // allocation.
    Regs size = call(FN_STATE_SIZE);
    mou_state_buffer = pc_malloc(size.bx);
    if (!mou_state_buffer) return 0;
    Regs r;
    r.ax = FN_SAVE_STATE;
    r.bx = size.bx;
    r.es = mou_state_buffer;
    r.dx = 0;
    pc_int(0x33, r);
    return 1;
}

int16_t mou_restore_state() {
    if (!ready() || !mou_state_buffer) return 0;
    Regs r;
    r.ax = FN_RESTORE_STATE;
    r.es = mou_state_buffer;
    r.dx = 0;
    pc_int(0x33, r);
    // A saved state can be restored once; a second call finds no buffer and returns 0.
    pc_free(mou_state_buffer);
    mou_state_buffer = nullptr;
    return 1;
}

void mou_set_page(int16_t page) {
    if (!ready()) return;
    call(FN_SET_PAGE, static_cast<uint16_t>(page));
}

int16_t mou_get_page() {
    if (!ready()) return -1;
    return static_cast<int16_t>(call(FN_GET_PAGE).bx);
}

int16_t mou_soft_reset() {
    if (!ready()) return 1;
    // Success is 0 here and also means a driver answered; 1 covers both refusal and absence.
    return call(FN_SOFT_RESET).ax == 0xFFFF ? 0 : 1;
}

// Values other than 0 and 1 change nothing, which makes them a query of the current mode.
uint8_t mou_text_coords(int16_t on) {
    if (!ready()) return mou_cells;
    if (mou_cells == 0 && on == 1) mou_cells = 1;
    else if (mou_cells == 1 && on == 0) mou_cells = 0;
    return mou_cells;
}

int16_t mou_version() {
    if (!ready()) return 0;
    Regs r = call(FN_VERSION);
    // Major and minor number in one value: 8 and 20 give 820.
    return static_cast<int16_t>(r.bh() * 100 + r.bl());
}

}  // namespace frakt
