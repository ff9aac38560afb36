// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// What the terminal windows need of a terminal: keys in, pictures out.
#include "terminal/terminal_io.h"

namespace host::terminal {

void Present(TerminalIo& io, const Canvas& picture) {
    io.backdrop = picture;
    if (io.show) {
        io.show(picture);
    }
}

Canvas OverBackdrop(const TerminalIo& io) {
    const CellSize size = io.size ? io.size() : io.backdrop.Size();
    const CellSize kept = io.backdrop.Size();
    if (kept.rows == size.rows && kept.cols == size.cols) {
        Canvas picture = io.backdrop;
        picture.PlaceCursor(-1, -1);
        return picture;
    }
    return Canvas(size);
}

}  // namespace host::terminal
