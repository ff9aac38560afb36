// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The real terminal through curses, put back as it was however the program ends.
#define NCURSES_WIDECHAR 1
#include "terminal/curses_screen.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/curses_calls.h"

namespace host::terminal {

namespace {

// Runs the real terminal through curses behind the callbacks of a TerminalIo. Each callback first
// calls Start, which on first use saves the terminal mode, locale and signal handlers, then
// switches curses on; Stop undoes this, and a later use starts again. What was saved lives in one
// file-wide record, shared with the signal handler, which puts the terminal back without calling
// curses. Keys come in through ReadKey, which turns curses codes into Key values, and pictures go
// out through Show.
constexpr int kEscape = 27;
constexpr int kAltWaitMs = 30;  // how long after Escape a key still counts as Alt+key
// How long curses itself waits for the rest of a function key's sequence before it hands over a
// bare Escape. The wait for Alt follows it, so Escape alone is reported after about 25 + 30 = 55
// ms.
constexpr int kEscapeDelayMs = 25;
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What a signal handler needs to put the terminal back: only plain data, set before the
// screen starts and read with async-signal-safe calls.
struct Restore {
    // Nonzero while there is a terminal to put back; volatile sig_atomic_t because the handler
    // reads and clears it.
    volatile sig_atomic_t active = 0;
    std::string locale;  // the program's own LC_CTYPE, put back by Stop
    termios mode{};
    char sequence[256] = {};  // leaves the alternate screen, shows the cursor, plain text
    // Bytes used in `sequence`, which has no closing zero.
    size_t length = 0;
    // Entry i belongs to kSignals[i].
    struct sigaction previous[kSignalCount] = {};
};

// Global because a signal handler is given no object to work on.
Restore restore;

void PutBack() {
    if (restore.active == 0) {
        return;
    }
    // Cleared before the work, so that another of the signals arriving meanwhile does not do it
    // twice.
    restore.active = 0;
    if (restore.length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, restore.sequence, restore.length);
        (void)ignored;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &restore.mode);
}

void EndingSignal(int signal) {
    PutBack();
    for (size_t i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal) {
            // The earlier handler must be back before the raise, or the signal would come straight
            // here again.
            sigaction(signal, &restore.previous[i], nullptr);
        }
    }
    // Delivered once this handler returns, as the program would have had it.
    raise(signal);
}

void InstallHandlers() {
    // Zeroed flags matter: without SA_NODEFER the signal stays blocked while its handler runs,
    // which is what holds back the one raised in EndingSignal.
    struct sigaction action {};
    action.sa_handler = EndingSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &action, &restore.previous[i]);
    }
}

void RemoveHandlers() {
    for (size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &restore.previous[i], nullptr);
    }
}

/// The terminal's own sequences for leaving curses mode, for the signal handler.
void NoteRestoreSequence() {
    // Start can run again after Stop, so the sequence is built anew rather than added to.
    restore.length = 0;
    for (const char* capability : {"rmcup", "cnorm", "sgr0", "rmkx"}) {
        char* sequence = tigetstr(capability);
        // tigetstr returns null for a capability the terminal lacks and -1 for a name that is not
        // a string capability; neither may be read as text.
        if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) {
            continue;
        }
        const size_t length = std::strlen(sequence);
        // A sequence that does not fit is left out whole, as part of one could show up as stray
        // characters.
        if (restore.length + length < sizeof restore.sequence) {
            std::memcpy(restore.sequence + restore.length, sequence, length);
            restore.length += length;
        }
    }
}

attr_t Attributes(uint8_t style) {
    // A_NORMAL has no bits set, so the flags add up independently: a focused default button is
    // both reverse and bold.
    attr_t attributes = A_NORMAL;
    attributes |= (style & kUnderline) != 0 ? A_UNDERLINE : A_NORMAL;
    attributes |= (style & kReverse) != 0 ? A_REVERSE : A_NORMAL;
    attributes |= (style & kGreyed) != 0 ? A_DIM : A_NORMAL;
    attributes |= (style & kBold) != 0 ? A_BOLD : A_NORMAL;
    return attributes;
}

// The ACS names are lookups in a table that curses fills when the screen starts, so they cannot be
// made constants and are only of use after Start.
chtype LineCharacter(LineMark mark) {
    switch (mark) {
        case LineMark::Horizontal:
            return ACS_HLINE;
        case LineMark::Vertical:
            return ACS_VLINE;
        case LineMark::TopLeft:
            return ACS_ULCORNER;
        case LineMark::TopRight:
            return ACS_URCORNER;
        case LineMark::BottomLeft:
            return ACS_LLCORNER;
        case LineMark::BottomRight:
            return ACS_LRCORNER;
        case LineMark::DownArrow:
            return ACS_DARROW;
        case LineMark::None:
            break;
    }
    return ' ';
}

Key FunctionKey(wint_t code) {
    switch (code) {
        case KEY_BTAB:
            return {Key::Kind::BackTab};
        case KEY_ENTER:
            return {Key::Kind::Enter};
        case KEY_LEFT:
            return {Key::Kind::Left};
        case KEY_RIGHT:
            return {Key::Kind::Right};
        case KEY_UP:
            return {Key::Kind::Up};
        case KEY_DOWN:
            return {Key::Kind::Down};
        case KEY_HOME:
            return {Key::Kind::Home};
        case KEY_END:
            return {Key::Kind::End};
        case KEY_BACKSPACE:
            return {Key::Kind::Backspace};
        case KEY_DC:
            return {Key::Kind::Delete};
        case KEY_RESIZE:
            return {Key::Kind::Resize};
        default:
            break;
    }
    // Alt+Down comes as a key of the terminal's own (kDN3) where its description has one.
    const char* name = keyname(int(code));
    if (code == wint_t(KEY_F(4)) || (name != nullptr && std::strcmp(name, "kDN3") == 0)) {
        return {Key::Kind::OpenList};
    }
    // Sent as a character with code 0, which matches no real key, so a caller can treat it like
    // any unwanted character; the alert beeps.
    return {Key::Kind::Character, 0};  // a key this window has no use for
}

Key CharacterKey(wint_t c) {
    switch (c) {
        case '\t':
            return {Key::Kind::Tab};
        // With nonl in force Enter arrives as a carriage return; a line feed is taken as Enter
        // too.
        case '\r':
        case '\n':
            return {Key::Kind::Enter};
        // Terminals differ in which of these two codes the Backspace key sends.
        case 8:
        case 127:
            return {Key::Kind::Backspace};
        default:
            return {Key::Kind::Character, char32_t(c)};
    }
}

}  // namespace

bool TerminalAtHand(std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return fail("standard input and output are not a terminal");
    }
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') {
        return fail("TERM is not set");
    }
    // Must come before setupterm and the calls after it, which go through the pointer that Curses
    // returns.
    if (Curses() == nullptr) {
        return fail("the curses library (libncursesw.so.6) cannot be loaded");
    }
    int error = 0;
    // Because an error variable is passed, setupterm reports failure to the caller; given null, it
    // would print a message and end the program.
    if (setupterm(name, STDOUT_FILENO, &error) != OK) {
        return fail(std::string("the terminal type \"") + name + "\" is not known");
    }
    char* move = tigetstr("cup");
    const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
    // The description was loaded only for this check and is released here; newterm loads its own.
    // canMove is settled beforehand, as the capability strings belong to it.
    del_curterm(cur_term);
    return canMove
               ? true
               : fail(std::string("the terminal type \"") + name + "\" cannot place the cursor");
}

CursesScreen::CursesScreen() {
    // The callbacks capture `this`, so the object must stay where it is while they are in use. If
    // the screen cannot start, reading gives Closed, the size is 0 by 0, and pictures and beeps
    // are dropped.
    io_.read = [this] { return Start() ? ReadKey() : Key{Key::Kind::Closed}; };
    io_.show = [this](const Canvas& canvas) {
        if (Start()) {
            Show(canvas);
        }
    };
    io_.beep = [this] {
        if (Start()) {
            beep();
        }
    };
    io_.size = [this] {
        if (!Start()) {
            return CellSize{};
        }
        int rows = 0;
        int cols = 0;
        // getmaxyx is a macro that assigns to its arguments, hence no address signs.
        getmaxyx(stdscr, rows, cols);
        return CellSize{rows, cols};
    };
}

CursesScreen::~CursesScreen() {
    Stop();
}

bool CursesScreen::Start() {
    if (active_) {
        return true;
    }
    // A failure is remembered: once failure_ is filled, later calls give up at once instead of
    // trying again.
    if (!failure_.empty() || !TerminalAtHand(&failure_)) {
        return false;
    }
    // Read before newterm, which changes the mode.
    tcgetattr(STDIN_FILENO, &restore.mode);
    // The terminal's characters are those of the user's locale (UTF-8 as a rule).
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string it returned.
    restore.locale = locale == nullptr ? "C" : locale;
    std::setlocale(LC_CTYPE, "");
    // Installed first, so that curses leaves these signals to them.
    InstallHandlers();
    // newterm returns null on failure, where initscr would end the program.
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        RemoveHandlers();
        std::setlocale(LC_CTYPE, restore.locale.c_str());
        failure_ = "the terminal could not be set up for the dialog";
        return false;
    }
    screen_ = screen;
    set_term(screen);
    NoteRestoreSequence();
    // Set only once the mode and the sequence are complete, so the handler does not use a
    // half-filled record.
    restore.active = 1;
    active_ = true;
    // Keys arrive without waiting for Enter, while the interrupt and quit keys still raise their
    // signals, as they would not in raw mode.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Makes curses deliver arrows and function keys as single KEY_ codes, which FunctionKey
    // depends on.
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    return true;
}

void CursesScreen::Stop() {
    if (!active_) {
        return;
    }
    active_ = false;
    restore.active = 0;
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    // After endwin, so that the mode saved by Start is the one that remains.
    tcsetattr(STDIN_FILENO, TCSANOW, &restore.mode);
    RemoveHandlers();
    std::setlocale(LC_CTYPE, restore.locale.c_str());
    std::fflush(stdout);
}

Key CursesScreen::ReadKey() {
    for (;;) {
        wint_t c = 0;
        const int got = wget_wch(stdscr, &c);
        if (got == ERR) {
            // An interrupted wait is not the end of input, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            return {Key::Kind::Closed};
        }
        if (got == KEY_CODE_YES) {
            return FunctionKey(c);
        }
        if (c != wint_t(kEscape)) {
            return CharacterKey(c);
        }
        // Escape alone, or the first half of Alt and a key.
        wtimeout(stdscr, kAltWaitMs);
        wint_t next = 0;
        const int after = wget_wch(stdscr, &next);
        // Back to waiting without limit. Left at 30 ms, the next pause in typing would give ERR
        // and be taken for closed input.
        wtimeout(stdscr, -1);
        if (after == ERR) {
            return {Key::Kind::Escape};
        }
        if (after == KEY_CODE_YES) {
            // Escape followed by Down within the wait is Alt+Down on terminals with no code of
            // their own for it.
            return next == KEY_DOWN ? Key{Key::Kind::OpenList} : FunctionKey(next);
        }
        Key key = CharacterKey(next);
        // Only characters carry the Alt flag: Escape then x gives x with alt set, while Escape
        // then Enter is plain Enter.
        key.alt = key.kind == Key::Kind::Character;
        return key;
    }
}

void CursesScreen::Show(const Canvas& canvas) {
    int rows = 0;
    int cols = 0;
    getmaxyx(stdscr, rows, cols);
    // Blanks whatever a canvas smaller than the terminal does not cover.
    werase(stdscr);
    const CellSize size = canvas.Size();
    for (int r = 0; r < std::min(rows, size.rows); ++r) {
        for (int c = 0; c < std::min(cols, size.cols); ++c) {
            const Cell& cell = canvas.At(r, c);
            const attr_t attributes = Attributes(cell.style);
            if (cell.line != LineMark::None) {
                mvwaddch(stdscr, r, c, LineCharacter(cell.line) | attributes);
                continue;
            }
            // setcchar takes a zero-terminated wide string, so the single character needs its
            // terminator.
            wchar_t text[2] = {wchar_t(cell.character), 0};
            cchar_t shown;
            setcchar(&shown, text, attributes, 0, nullptr);
            mvwadd_wch(stdscr, r, c, &shown);
        }
    }
    if (canvas.CursorRow() >= 0) {
        curs_set(1);
        // Comes after the cells, since each one written moves the cursor along.
        wmove(stdscr, canvas.CursorRow(), canvas.CursorCol());
    } else {
        curs_set(0);
    }
    // This only updates curses' picture of the screen; doupdate then sends the terminal what has
    // changed.
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace host::terminal
