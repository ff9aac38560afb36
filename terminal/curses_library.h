// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The curses library, loaded when a dialog is first drawn in the terminal rather than when the
// program starts: almost every run shows no dialog, and loading curses took a good part of the
// program's start.
#pragma once

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace host::terminal {

/// The curses functions and variables the terminal dialog uses, found in the loaded library.
struct CursesLibrary {
    decltype(&::beep) beep;
    decltype(&::cbreak) cbreak;
    decltype(&::curs_set) curs_set;
    decltype(&::del_curterm) del_curterm;
    decltype(&::delscreen) delscreen;
    decltype(&::doupdate) doupdate;
    decltype(&::endwin) endwin;
    decltype(&::intrflush) intrflush;
    decltype(&::keyname) keyname;
    decltype(&::keypad) keypad;
    decltype(&::newterm) newterm;
    decltype(&::noecho) noecho;
    decltype(&::nonl) nonl;
    decltype(&::set_escdelay) set_escdelay;
    decltype(&::set_term) set_term;
    decltype(&::setcchar) setcchar;
    decltype(&::setupterm) setupterm;
    decltype(&::tigetstr) tigetstr;
    decltype(&::wadd_wch) wadd_wch;
    decltype(&::waddch) waddch;
    decltype(&::werase) werase;
    decltype(&::wget_wch) wget_wch;
    decltype(&::wmove) wmove;
    decltype(&::wnoutrefresh) wnoutrefresh;
    decltype(&::wtimeout) wtimeout;
    WINDOW** stdscr;
    TERMINAL** cur_term;
    chtype* acs_map;
};

/// The library, loaded on the first call; null when it cannot be loaded or lacks a name above.
const CursesLibrary* Curses();

}  // namespace host::terminal
