// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A picture of the terminal as character cells, drawn before it is shown.
//
// The dialog, the alerts and the prompts draw here; the curses screen copies the picture to
// the terminal, and tests read it back as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::terminal {

/// How a cell is shown; the flags combine.
enum CellStyle : uint8_t {
    kPlain = 0,
    kUnderline = 1,  // an access key, an edit field
    kReverse = 2,    // the control that has the focus
    kGreyed = 4,     // a greyed control
    kBold = 8,       // the default push button, captions
};

/// Line-drawing cells, which the terminal draws with its own characters.
enum class LineMark : uint8_t {
    None,
    Horizontal,
    Vertical,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    DownArrow,
};

struct Cell {
    char32_t character = U' ';
    LineMark line = LineMark::None;
    uint8_t style = kPlain;
};

struct CellSize {
    int rows = 0;
    int cols = 0;
};

class Canvas {
  public:
    Canvas() = default;
    explicit Canvas(CellSize size);

    CellSize Size() const { return size_; }
    /// The cell at a place; places outside the canvas read as a blank cell.
    const Cell& At(int row, int col) const;

    /// Writes text from a place, at most `width` cells (-1: to the right edge); returns the
    /// cells written. Cells outside the canvas are skipped.
    int Text(int row, int col, std::u32string_view text, uint8_t style, int width = -1);
    /// Sets the style of `width` cells from a place, keeping their characters.
    void Style(int row, int col, int width, uint8_t style);
    /// Blanks a rectangle.
    void Clear(int row, int col, int rows, int cols);
    /// A frame around a rectangle (its outer edge), blank inside, with a caption in the top
    /// edge.
    void Frame(int row, int col, int rows, int cols, std::u32string_view caption);
    /// A single line-drawing cell.
    void Mark(int row, int col, LineMark mark, uint8_t style);

    /// Where the terminal's cursor is shown; none when `row` is -1.
    void PlaceCursor(int row, int col);
    int CursorRow() const { return cursorRow_; }
    int CursorCol() const { return cursorCol_; }

    /// The picture as UTF-8 lines, line drawing as box-drawing characters, styles dropped.
    std::vector<std::string> Lines() const;
    /// The first place where a line holds `text` (UTF-8); {-1, -1} when none does.
    std::pair<int, int> Find(std::string_view text) const;

  private:
    Cell* Place(int row, int col);

    CellSize size_;
    std::vector<Cell> cells_;
    int cursorRow_ = -1;
    int cursorCol_ = -1;
};

}  // namespace host::terminal
