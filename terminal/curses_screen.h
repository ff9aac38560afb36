// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The real terminal through curses, put back as it was however the program ends.
#pragma once

#include <string>

#include "terminal/terminal_io.h"

namespace host::terminal {

/// Whether standard input and output are a terminal that curses can draw a dialog on; when
/// not, `why` (if given) says what is missing.
bool TerminalAtHand(std::string* why);

/// The terminal in curses mode, from the first picture or key until Stop (or destruction).
/// While it is up, a signal that ends the program (interrupt, quit, hang-up, terminate,
/// abort) first puts the terminal back as it was.
class CursesScreen {
  public:
    CursesScreen();
    ~CursesScreen();
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

    /// Keys, pictures, beeps and the size of the real terminal; each starts the screen.
    TerminalIo& Io() { return io_; }
    bool Active() const { return active_; }
    /// Why the screen could not be started; empty when it could.
    const std::string& Failure() const { return failure_; }
    /// Puts the terminal back as it was; the next use starts the screen again.
    void Stop();

  private:
    bool Start();
    Key ReadKey();
    void Show(const Canvas& canvas);

    TerminalIo io_;
    bool active_ = false;
    std::string failure_;
    void* screen_ = nullptr;  // the curses SCREEN
};

}  // namespace host::terminal
