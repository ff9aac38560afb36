// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A running dialog drawn on character cells: its frame and caption, its controls in their
// places, the focus, and a line of keys under it.
#include "terminal/draw.h"

#include <algorithm>
#include <string>

#include "terminal/line_edit.h"
#include "terminal/text.h"

namespace host::terminal {

namespace {

// Builds a whole terminal screen from the current state of a dialog window and a layout computed
// beforehand. DrawDialog paints back to front: the frame, then each control through DrawControl,
// then an open drop-down list over them, and last the line of keys if a row is left below. Control
// cells are relative to the inside of the frame, so the origin and the frame width are added
// before anything is drawn. What outlives a call is focus.scroll, which edit fields update through
// a reference so that their view stays put between draws.
constexpr int kFrame = 1;  // cells of frame on each side
// A UTF-32 literal, so size() counts characters and not bytes; each arrow counts as one cell when
// the line is centred.
constexpr std::u32string_view kKeys =
    U"Tab: next  Alt+letter: go to  Space: tick  ↑↓: choose  Enter: OK  Esc: Cancel";

/// Text with its access key underlined; returns the cells written.
int DrawShownText(Canvas& canvas, int row, int col, const std::u32string& text, uint8_t style,
                  int width) {
    int accessAt = -1;
    const std::u32string shown = ShownText(text, &accessAt);
    const int written = canvas.Text(row, col, shown, style, width);
    // An access key cut off by the width gets no underline, which would otherwise land on a cell
    // outside the text.
    if (accessAt >= 0 && accessAt < written) {
        canvas.Style(row, col + accessAt, 1, style | kUnderline);
    }
    return written;
}

// A control's cells on the terminal itself, with the dialog's origin and frame already added.
struct Place {
    int row;
    int col;
    int cols;
};

void DrawCheckBox(Canvas& canvas, const Place& at, const DialogControl& control, bool focused) {
    const uint8_t style = control.enabled ? kPlain : kGreyed;
    canvas.Text(at.row, at.col, control.checked != 0 ? U"[X] " : U"[ ] ", style, at.cols);
    // The mark takes four cells, "[X] ", so the label gets the rest; a control narrower than that
    // gets a width of 0, not a negative one.
    const int label = DrawShownText(canvas, at.row, at.col + 4, FromHostText(control.text), style,
                                    std::max(at.cols - 4, 0));
    if (focused) {
        canvas.Style(at.row, at.col + 4, label, kReverse);
        canvas.PlaceCursor(at.row, at.col + 1);
    }
}

// Centres the label in the control's cells. "&OK" in 14 cells becomes "[ OK ]", 6 wide, and starts
// (14 - 6) / 2 = 4 cells in; its access key is at 0 in the shown text, so the underline goes 2
// cells after the bracket.
void DrawPushButton(Canvas& canvas, const Place& at, const DialogControl& control, bool focused) {
    int accessAt = -1;
    const std::u32string label = U"[ " + ShownText(FromHostText(control.text), &accessAt) + U" ]";
    const int width = std::min(int(label.size()), at.cols);
    const int col = at.col + (at.cols - width) / 2;
    uint8_t style = control.enabled ? kPlain : kGreyed;
    // Styles combine as bits, so a default button with the focus is both bold and reversed.
    style |= control.isDefault ? kBold : kPlain;
    style |= focused ? kReverse : kPlain;
    canvas.Text(at.row, col, label, style, width);
    if (accessAt >= 0 && accessAt + 2 < width) {
        canvas.Style(at.row, col + accessAt + 2, 1, style | kUnderline);
    }
    if (focused) {
        canvas.PlaceCursor(at.row, col + 2);
    }
}

void DrawDropDown(Canvas& canvas, const Place& at, const DialogControl& control, bool focused) {
    const uint8_t style = control.enabled ? kPlain : kGreyed;
    // Three cells go to the brackets and the arrow. In a field of 20 the item has 17 cells, the
    // arrow stands at offset 18 and the closing bracket at 19.
    const int inside = std::max(at.cols - 3, 0);  // "[", the item, the arrow, "]"
    // No selection, or one beyond the items, shows an empty field. The sign is tested before the
    // cast, since a negative number would become a huge size_t.
    std::u32string item = control.selection >= 0 && size_t(control.selection) < control.items.size()
                              ? FromHostText(control.items[size_t(control.selection)])
                              : U"";
    // Cuts a long item and pads a short one, so the focus highlight spans the whole field.
    item.resize(size_t(inside), U' ');
    canvas.Text(at.row, at.col, U"[", style);
    canvas.Text(at.row, at.col + 1, item, style | (focused ? kReverse : kPlain), inside);
    canvas.Mark(at.row, at.col + 1 + inside, LineMark::DownArrow, style);
    canvas.Text(at.row, at.col + 2 + inside, U"]", style);
    if (focused) {
        canvas.PlaceCursor(at.row, at.col + 1);
    }
}

/// The open list of a drop-down, in a frame under its field.
void DrawOpenList(Canvas& canvas, const Place& at, const DialogControl& control, int highlight) {
    const int count = int(control.items.size());
    // The frame's top edge is on the row below the field, which puts item i at at.row + 2 + i.
    canvas.Frame(at.row + 1, at.col, count + 2 * kFrame, at.cols, U"");
    for (int i = 0; i < count; ++i) {
        std::u32string item = FromHostText(control.items[size_t(i)]);
        // The padding also overwrites what the controls under the list have drawn in these cells.
        item.resize(size_t(std::max(at.cols - 2, 0)), U' ');
        canvas.Text(at.row + 2 + i, at.col + 1, item, i == highlight ? kReverse : kPlain,
                    at.cols - 2);
    }
    canvas.PlaceCursor(at.row + 2 + highlight, at.col + 1);
}

// Only edit fields use `scroll`, and labels ignore `focused`. The switch has no default, so a new
// ControlKind draws nothing until it gets a case here.
void DrawControl(Canvas& canvas, const Place& at, const DialogControl& control, bool focused,
                 size_t& scroll) {
    switch (control.kind) {
        case ControlKind::Label:
            DrawShownText(canvas, at.row, at.col, FromHostText(control.text),
                          control.enabled ? kPlain : kGreyed, at.cols);
            break;
        case ControlKind::Edit: {
            // Rebuilt from the control on every draw; selectedLast becomes the caret, which
            // DrawEditField keeps in view.
            LineEdit edit{FromHostText(control.text), size_t(control.selectedFirst),
                          size_t(control.selectedLast)};
            DrawEditField(canvas, at.row, at.col, at.cols, edit, focused, !control.enabled, scroll);
            break;
        }
        case ControlKind::CheckBox:
            DrawCheckBox(canvas, at, control, focused);
            break;
        case ControlKind::PushButton:
            DrawPushButton(canvas, at, control, focused);
            break;
        case ControlKind::DropDown:
            DrawDropDown(canvas, at, control, focused);
            break;
    }
}

}  // namespace

// Half of the spare cells go before the frame, rounded down. On 24 x 80 cells an inside of 10 x 40
// makes a frame of 12 x 42 and an origin of (6, 19). The lower bound of 0 covers a terminal
// smaller than the dialog.
std::pair<int, int> DialogOrigin(CellSize terminal, const DialogLayout& layout) {
    const int rows = layout.inside.rows + 2 * kFrame;
    const int cols = layout.inside.cols + 2 * kFrame;
    return {std::max((terminal.rows - rows) / 2, 0), std::max((terminal.cols - cols) / 2, 0)};
}

Canvas DrawDialog(CellSize terminal, const DialogWindow& window, const DialogLayout& layout,
                  DialogFocus& focus) {
    Canvas canvas(terminal);
    const int rows = layout.inside.rows + 2 * kFrame;
    const int cols = layout.inside.cols + 2 * kFrame;
    // The frame counts towards the size. This return comes before focus.scroll is touched, so
    // scroll positions survive a terminal that is too small for a while.
    if (terminal.rows < rows || terminal.cols < cols) {
        const std::u32string need =
            FromHostText("Make the terminal at least " + std::to_string(cols) + " x " +
                         std::to_string(rows) + " to show the dialog");
        canvas.Text(0, 0, need, kPlain, terminal.cols);
        canvas.Text(1, 0, U"Esc: Cancel", kPlain, terminal.cols);
        return canvas;
    }
    const auto [top, left] = DialogOrigin(terminal, layout);
    const char* caption = window.dialogTemplate == nullptr ? "" : window.dialogTemplate->caption;
    canvas.Frame(top, left, rows, cols, FromHostText(caption == nullptr ? "" : caption));
    // Must come before the loop, which indexes scroll by control. Existing positions are kept and
    // new entries start at 0.
    focus.scroll.resize(window.controls.size(), 0);
    for (size_t i = 0; i < window.controls.size() && i < layout.controls.size(); ++i) {
        const CellRect& rect = layout.controls[i];
        const Place at{top + kFrame + rect.row, left + kFrame + rect.col, rect.cols};
        // While a list is open its control is drawn as unfocused; the highlight and the cursor
        // belong to the list.
        DrawControl(canvas, at, window.controls[i], int(i) == focus.control && !focus.listOpen,
                    focus.scroll[i]);
    }
    // Drawn after all the controls, because the list covers whatever lies below its field.
    if (focus.listOpen && focus.control >= 0 && size_t(focus.control) < layout.controls.size()) {
        const CellRect& rect = layout.controls[size_t(focus.control)];
        const Place at{top + kFrame + rect.row, left + kFrame + rect.col, rect.cols};
        DrawOpenList(canvas, at, window.controls[size_t(focus.control)], focus.listItem);
    }
    // A dialog as tall as the terminal leaves no row for the keys, so they are dropped.
    if (top + rows < terminal.rows) {
        const int width = std::min(int(kKeys.size()), terminal.cols);
        canvas.Text(top + rows, (terminal.cols - width) / 2, kKeys, kGreyed, width);
    }
    return canvas;
}

}  // namespace host::terminal
