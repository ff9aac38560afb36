// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The curses names the terminal screen uses, called through the library loaded on first use
// (terminal/curses_library.h) instead of one linked to the program; the functions as
// function-like names, so that members of the same names (io_.beep) stay as they are. Included
// once, by the screen, after the curses headers; Curses() has been checked to be there before any
// of these is reached.
#pragma once

#include "terminal/curses_library.h"

#undef stdscr
#undef cur_term
#undef acs_map
#define beep(...) (host::terminal::Curses()->beep(__VA_ARGS__))
#define cbreak(...) (host::terminal::Curses()->cbreak(__VA_ARGS__))
#define curs_set(...) (host::terminal::Curses()->curs_set(__VA_ARGS__))
#define del_curterm(...) (host::terminal::Curses()->del_curterm(__VA_ARGS__))
#define delscreen(...) (host::terminal::Curses()->delscreen(__VA_ARGS__))
#define doupdate(...) (host::terminal::Curses()->doupdate(__VA_ARGS__))
#define endwin(...) (host::terminal::Curses()->endwin(__VA_ARGS__))
#define intrflush(...) (host::terminal::Curses()->intrflush(__VA_ARGS__))
#define keyname(...) (host::terminal::Curses()->keyname(__VA_ARGS__))
#define keypad(...) (host::terminal::Curses()->keypad(__VA_ARGS__))
#define newterm(...) (host::terminal::Curses()->newterm(__VA_ARGS__))
#define noecho(...) (host::terminal::Curses()->noecho(__VA_ARGS__))
#define nonl(...) (host::terminal::Curses()->nonl(__VA_ARGS__))
#define set_escdelay(...) (host::terminal::Curses()->set_escdelay(__VA_ARGS__))
#define set_term(...) (host::terminal::Curses()->set_term(__VA_ARGS__))
#define setcchar(...) (host::terminal::Curses()->setcchar(__VA_ARGS__))
#define setupterm(...) (host::terminal::Curses()->setupterm(__VA_ARGS__))
#define tigetstr(...) (host::terminal::Curses()->tigetstr(__VA_ARGS__))
#define wadd_wch(...) (host::terminal::Curses()->wadd_wch(__VA_ARGS__))
#define waddch(...) (host::terminal::Curses()->waddch(__VA_ARGS__))
#define werase(...) (host::terminal::Curses()->werase(__VA_ARGS__))
#define wget_wch(...) (host::terminal::Curses()->wget_wch(__VA_ARGS__))
#define wmove(...) (host::terminal::Curses()->wmove(__VA_ARGS__))
#define wnoutrefresh(...) (host::terminal::Curses()->wnoutrefresh(__VA_ARGS__))
#define wtimeout(...) (host::terminal::Curses()->wtimeout(__VA_ARGS__))
#define stdscr (*host::terminal::Curses()->stdscr)
#define cur_term (*host::terminal::Curses()->cur_term)
#define acs_map (host::terminal::Curses()->acs_map)
