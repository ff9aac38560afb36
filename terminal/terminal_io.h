// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// What the terminal windows need of a terminal: keys in, pictures out.
//
// The curses screen provides one for the real terminal; tests provide one that plays keys
// from a list and keeps the pictures.
#pragma once

#include <functional>

#include "terminal/canvas.h"

namespace host::terminal {

/// One key a person pressed.
struct Key {
    enum class Kind {
        Character,  // `character`, with `alt` when Alt was held (Alt+T)
        Tab,
        BackTab,  // Shift+Tab
        Enter,
        Escape,
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        Backspace,
        Delete,
        OpenList,  // F4 or Alt+Down: opens a drop-down list
        Resize,    // the terminal changed its size
        Closed,    // the terminal is gone: no more keys will come
    };
    Kind kind = Kind::Closed;
    char32_t character = 0;
    bool alt = false;
};

struct TerminalIo {
    std::function<Key()> read;
    std::function<void(const Canvas&)> show;
    std::function<void()> beep;
    std::function<CellSize()> size;
    /// The picture shown last; an alert or a prompt is drawn over it.
    Canvas backdrop;
};

/// Shows a picture and keeps it as the backdrop for what comes next.
void Present(TerminalIo& io, const Canvas& picture);
/// A picture of the terminal's size holding the backdrop (blank when the size has changed).
Canvas OverBackdrop(const TerminalIo& io);

}  // namespace host::terminal
