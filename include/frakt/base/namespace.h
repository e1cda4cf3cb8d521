// Every public name of frakt-tui is declared in namespace frakt, and every
// public header makes the namespace visible with a using-directive, so that
// a program writes the names as they are documented (win_define, Window,
// KeyCode, menu_select ...).
//
// A program that also includes headers which declare some of the same names
// at global scope (X11's Window and KeyCode) still compiles: it writes
// frakt::Window for this library's and ::Window for the other's wherever both
// are seen. Defining FRAKT_NO_USING_NAMESPACE before the first include of a
// frakt header leaves the names in namespace frakt only.
#pragma once

#if __cplusplus < 202002L
#error "frakt-tui needs C++20 (-std=c++20 or later)"
#endif

namespace frakt {}

#ifndef FRAKT_NO_USING_NAMESPACE
using namespace frakt;
#endif
