// frakt-tui in one include: every public header of the library, for a
// program that would rather not pick. Each header also stands alone.
//
// The layers, top down (a layer calls only those below it):
//   dialog/   message box, input line, help window, save-as, file selection,
//             command shell
//   menu/     the menu bar, its pull-downs and the status line
//   window/   windows with frames, titles and shadows; the window stack
//   screen/   the 80 x 25 text screen;  input/  mouse, keyboard, events;
//   support/  strings, paths, critical errors, printer, the texts' language
//   pc/       the emulated PC: software interrupts, memory, heap, files
//   host/     host_main, the one main of every program on the PC
//   base/     code page 437, the signals that end a program
#pragma once

#include "frakt/base/cp437.h"
#include "frakt/base/end_signals.h"
#include "frakt/dialog/file_select.h"
#include "frakt/dialog/help.h"
#include "frakt/dialog/inp.h"
#include "frakt/dialog/msg.h"
#include "frakt/dialog/save_as.h"
#include "frakt/dialog/shell.h"
#include "frakt/host/host_main.h"
#include "frakt/input/evt.h"
#include "frakt/input/kbd.h"
#include "frakt/input/mou.h"
#include "frakt/menu/menu.h"
#include "frakt/pc/adapter.h"
#include "frakt/pc/pc.h"
#include "frakt/screen/scr.h"
#include "frakt/support/err.h"
#include "frakt/support/lang.h"
#include "frakt/support/path.h"
#include "frakt/support/prn.h"
#include "frakt/support/txt.h"
#include "frakt/window/win.h"
