// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A picture of the terminal as character cells, drawn before it is shown.
#include "terminal/canvas.h"

#include <algorithm>

#include "terminal/text.h"

namespace host::terminal {

namespace {

// Holds a picture of the terminal as a grid of cells in one row-major vector. The drawing methods
// reach cells through Place, which gives null outside the grid, so a shape that runs over an edge
// is clipped rather than refused. Line drawing is kept as marks, apart from the characters, until
// Lines turns it into box characters; Find searches that same text, and the cursor is only
// remembered for whoever shows the canvas.
char32_t BoxCharacter(LineMark mark) {
    switch (mark) {
        case LineMark::Horizontal:
            return U'─';
        case LineMark::Vertical:
            return U'│';
        case LineMark::TopLeft:
            return U'┌';
        case LineMark::TopRight:
            return U'┐';
        case LineMark::BottomLeft:
            return U'└';
        case LineMark::BottomRight:
            return U'┘';
        case LineMark::DownArrow:
            return U'↓';
        case LineMark::None:
            break;
    }
    return U' ';
}

}  // namespace

// Negative sizes become 0 before they are multiplied, as the cast to size_t would turn them into
// huge counts. The cell count reads size_, so size_ must stay declared before cells_.
Canvas::Canvas(CellSize size)
    : size_{size.rows < 0 ? 0 : size.rows, size.cols < 0 ? 0 : size.cols},
      cells_(size_t(size_.rows) * size_t(size_.cols)) {}

// With 80 columns, row 2 and column 5 are cell 2 x 80 + 5 = 165. A column past the edge must be
// refused here, or it would land in the next row.
Cell* Canvas::Place(int row, int col) {
    if (row < 0 || col < 0 || row >= size_.rows || col >= size_.cols) {
        return nullptr;
    }
    return &cells_[size_t(row) * size_t(size_.cols) + size_t(col)];
}

// The const_cast only lets Place be shared; nothing is changed through the pointer.
const Cell& Canvas::At(int row, int col) const {
    static const Cell blank;
    const Cell* cell = const_cast<Canvas*>(this)->Place(row, col);
    return cell == nullptr ? blank : *cell;
}

int Canvas::Text(int row, int col, std::u32string_view text, uint8_t style, int width) {
    int written = 0;
    for (char32_t c : text) {
        if (width >= 0 && written >= width) {
            break;
        }
        if (Cell* cell = Place(row, col + written)) {
            *cell = Cell{c, LineMark::None, style};
        }
        // Clipped characters count too, so the rest keep their columns: "abcd" written at column
        // -2 shows "cd" at columns 0 and 1 and returns 4.
        ++written;
    }
    return written;
}

void Canvas::Style(int row, int col, int width, uint8_t style) {
    for (int i = 0; i < width; ++i) {
        if (Cell* cell = Place(row, col + i)) {
            cell->style = style;
        }
    }
}

void Canvas::Clear(int row, int col, int rows, int cols) {
    for (int r = row; r < row + rows; ++r) {
        for (int c = col; c < col + cols; ++c) {
            if (Cell* cell = Place(r, c)) {
                *cell = Cell{};
            }
        }
    }
}

void Canvas::Mark(int row, int col, LineMark mark, uint8_t style) {
    if (Cell* cell = Place(row, col)) {
        *cell = Cell{U' ', mark, style};
    }
}

void Canvas::Frame(int row, int col, int rows, int cols, std::u32string_view caption) {
    // Clearing comes first, since it covers the edge cells as well and would wipe out the marks.
    Clear(row, col, rows, cols);
    const int bottom = row + rows - 1;
    const int right = col + cols - 1;
    for (int c = col + 1; c < right; ++c) {
        Mark(row, c, LineMark::Horizontal, kPlain);
        Mark(bottom, c, LineMark::Horizontal, kPlain);
    }
    for (int r = row + 1; r < bottom; ++r) {
        Mark(r, col, LineMark::Vertical, kPlain);
        Mark(r, right, LineMark::Vertical, kPlain);
    }
    Mark(row, col, LineMark::TopLeft, kPlain);
    Mark(row, right, LineMark::TopRight, kPlain);
    Mark(bottom, col, LineMark::BottomLeft, kPlain);
    Mark(bottom, right, LineMark::BottomRight, kPlain);
    if (!caption.empty() && cols > 4) {
        // " Caption " centred in the top edge, as a title bar would hold it.
        std::u32string title = U" " + std::u32string(caption) + U" ";
        // At most cols - 2 cells, so a long caption is cut short and the corners survive. For
        // "ex-sony" in 60 columns the title is 9 cells and starts (60 - 9) / 2 = 25 cells in.
        int width = std::min(int(title.size()), cols - 2);
        Text(row, col + (cols - width) / 2, title, kBold, width);
    }
}

void Canvas::PlaceCursor(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = row < 0 ? -1 : col;
}

std::vector<std::string> Canvas::Lines() const {
    std::vector<std::string> lines;
    for (int r = 0; r < size_.rows; ++r) {
        std::u32string line;
        for (int c = 0; c < size_.cols; ++c) {
            const Cell& cell = At(r, c);
            // One character per cell, trailing blanks included, which lets Find turn a place in
            // the line back into a column.
            line.push_back(cell.line == LineMark::None ? cell.character : BoxCharacter(cell.line));
        }
        lines.push_back(ToUtf8(line));
    }
    return lines;
}

std::pair<int, int> Canvas::Find(std::string_view text) const {
    std::vector<std::string> lines = Lines();
    for (size_t r = 0; r < lines.size(); ++r) {
        size_t at = lines[r].find(text);
        if (at != std::string::npos) {
            // Count the characters before the match: UTF-8 continuation bytes take no cell.
            int col = 0;
            for (size_t i = 0; i < at; ++i) {
                // Continuation bytes have 10 as their top two bits. In "│ OK" the frame character
                // takes 3 bytes, so "OK" is found at byte 4 but reported at column 2.
                col += (uint8_t(lines[r][i]) & 0xC0) != 0x80 ? 1 : 0;
            }
            return {int(r), col};
        }
    }
    return {-1, -1};
}

}  // namespace host::terminal
