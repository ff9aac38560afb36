// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The host's wipe code table in a window of its own on the terminal.
#include <algorithm>
#include <string>

#include "terminal/prompts.h"
#include "terminal/text.h"

namespace host::terminal {

namespace {

constexpr int kEntryCols = 16;  // "Wipe 29  W029" and the gap to the next column
constexpr int kGap = 3;
constexpr int kMargin = 2;
constexpr std::u32string_view kCaption = U"Wipe Codes";
constexpr std::u32string_view kOk = U"[ OK ]";

/// The name of an entry: 0 is the dissolve, 1 the cut, 2 + n the wipe n.
std::u32string EntryName(size_t entry) {
    if (entry == 0) {
        return U"Dissolve";
    }
    if (entry == 1) {
        return U"Cut";
    }
    return FromHostText("Wipe " + std::to_string(entry - 2));
}

/// The window's width, frame included, with that many columns of entries.
int TableCols(int columns) {
    return columns * kEntryCols - kGap + 2 * kMargin + 2;
}

Canvas DrawTable(const TerminalIo& io, const std::array<std::string, 32>& codes) {
    Canvas canvas = OverBackdrop(io);
    const CellSize size = canvas.Size();
    // As many columns of entries as the terminal has room for: 4, 2 or 1.
    int columns = 4;
    while (columns > 1 && TableCols(columns) > size.cols) {
        columns /= 2;
    }
    const int perColumn = int(codes.size()) / columns;
    const int cols = TableCols(columns);
    const int rows = perColumn + 5;  // frame, blank, entries, blank, button, frame
    const int top = std::max((size.rows - rows) / 2, 0);
    const int left = std::max((size.cols - cols) / 2, 0);
    canvas.Frame(top, left, rows, cols, kCaption);
    for (size_t entry = 0; entry < codes.size(); ++entry) {
        const int row = top + 2 + int(entry) % perColumn;
        const int col = left + 1 + kMargin + int(entry) / perColumn * kEntryCols;
        std::u32string name = EntryName(entry);
        name.resize(9, U' ');
        canvas.Text(row, col, name, kPlain);
        canvas.Text(row, col + 9, FromHostText(codes[entry]), kBold, 4);
    }
    const int buttonCol = left + (cols - int(kOk.size())) / 2;
    canvas.Text(top + rows - 2, buttonCol, kOk, kBold | kReverse);
    canvas.PlaceCursor(top + rows - 2, buttonCol + 2);
    return canvas;
}

}  // namespace

void ShowTerminalWipeCodes(TerminalIo& io, const std::array<std::string, 32>& codes) {
    const Canvas behind = io.backdrop;
    for (;;) {
        if (io.show) {
            io.show(DrawTable(io, codes));
        }
        const Key key = io.read();
        const bool space = key.kind == Key::Kind::Character && key.character == U' ';
        if (key.kind == Key::Kind::Enter || key.kind == Key::Kind::Escape ||
            key.kind == Key::Kind::Closed || space) {
            break;
        }
    }
    Present(io, behind);
}

}  // namespace host::terminal
