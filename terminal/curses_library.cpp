// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Loads the curses library on first use and finds in it what the terminal dialog calls.

#include "terminal/curses_library.h"

#include <dlfcn.h>

namespace host::terminal {

namespace {

/// The wide-character curses of the system (its terminal information comes with it).
constexpr const char* kLibrary = "libncursesw.so.6";

template <typename Pointer>
bool Find(void* library, const char* name, Pointer* found) {
    *found = reinterpret_cast<Pointer>(dlsym(library, name));
    return *found != nullptr;
}

bool Load(CursesLibrary* curses) {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    // Kept loaded for the rest of the run: curses may be drawing when the program ends.
    return Find(library, "beep", &curses->beep) && Find(library, "cbreak", &curses->cbreak) &&
           Find(library, "curs_set", &curses->curs_set) &&
           Find(library, "del_curterm", &curses->del_curterm) &&
           Find(library, "delscreen", &curses->delscreen) &&
           Find(library, "doupdate", &curses->doupdate) &&
           Find(library, "endwin", &curses->endwin) &&
           Find(library, "intrflush", &curses->intrflush) &&
           Find(library, "keyname", &curses->keyname) && Find(library, "keypad", &curses->keypad) &&
           Find(library, "newterm", &curses->newterm) && Find(library, "noecho", &curses->noecho) &&
           Find(library, "nonl", &curses->nonl) &&
           Find(library, "set_escdelay", &curses->set_escdelay) &&
           Find(library, "set_term", &curses->set_term) &&
           Find(library, "setcchar", &curses->setcchar) &&
           Find(library, "setupterm", &curses->setupterm) &&
           Find(library, "tigetstr", &curses->tigetstr) &&
           Find(library, "wadd_wch", &curses->wadd_wch) &&
           Find(library, "waddch", &curses->waddch) && Find(library, "werase", &curses->werase) &&
           Find(library, "wget_wch", &curses->wget_wch) && Find(library, "wmove", &curses->wmove) &&
           Find(library, "wnoutrefresh", &curses->wnoutrefresh) &&
           Find(library, "wtimeout", &curses->wtimeout) &&
           Find(library, "stdscr", &curses->stdscr) &&
           Find(library, "cur_term", &curses->cur_term) &&
           Find(library, "acs_map", &curses->acs_map);
}

}  // namespace

const CursesLibrary* Curses() {
    static CursesLibrary curses{};
    static const bool loaded = Load(&curses);
    return loaded ? &curses : nullptr;
}

}  // namespace host::terminal
