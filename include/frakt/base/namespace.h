// Every public name of frakt-tui is declared in namespace frakt, and every
// public header makes the namespace visible with a using-directive, so that
// a program writes the names as they are documented (win_define, Window,
// KeyCode, menu_select ...).
//
// A program that also uses headers which declare some of the same names at
// global scope (X11's Window and KeyCode) has two ways:
// - It defines FRAKT_NO_USING_NAMESPACE (before the first frakt header, or
//   for the whole build): the library's names stay in namespace frakt
//   alone, the program writes frakt::Window, frakt::win_define ... (or
//   brings single names in with using-declarations), and X11's code stays
//   as X11 programs write it. Include order does not matter.
// - It includes X11's headers first, then the library's: the library's
//   names are there unqualified, and where a name is both, the program
//   writes ::Window for X11's and frakt::Window for the library's. (X11's
//   headers included after the library's would meet both Window types in
//   their own declarations, and do not compile.)
#pragma once

#if __cplusplus < 202002L
#error "frakt-tui needs C++20 (-std=c++20 or later)"
#endif

namespace frakt {}

#ifndef FRAKT_NO_USING_NAMESPACE
using namespace frakt;
#endif
