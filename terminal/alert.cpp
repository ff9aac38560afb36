// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// An alert on the terminal: its text over OK and Cancel.
#include <algorithm>
#include <vector>

#include "terminal/prompts.h"
#include "terminal/text.h"

namespace host::terminal {

namespace {

// Shows a message over two buttons and waits until one is chosen. RunTerminalAlert holds the
// focused and the pressed button, and on each pass of its loop has DrawAlert build a new canvas,
// with Wrap fitting the text into the frame. A key then moves the focus or presses a button, and
// at the end the earlier picture is presented again.
constexpr int kWidest = 60;  // the alert's frame, at most
constexpr int kMargin = 2;   // cells between the frame and the text
constexpr int16_t kOk = 1;
constexpr int16_t kCancel = 2;
constexpr std::u32string_view kCaption = U"ex-sony";

/// The text broken into lines of at most `width` characters, between words where it can.
std::vector<std::u32string> Wrap(const std::u32string& text, int width) {
    std::vector<std::u32string> lines;
    std::u32string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(U' ', at);
        std::u32string word = text.substr(at, end == std::u32string::npos ? end : end - at);
        at = end == std::u32string::npos ? text.size() : end + 1;
        // A word longer than a line is cut into pieces, after the line begun before it is closed
        // to keep the order: at width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" begins the
        // next line.
        while (int(word.size()) > width) {
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            lines.push_back(word.substr(0, size_t(width)));
            word.erase(0, size_t(width));
        }
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? U"" : U" ") + word;
    }
    // Empty text still yields one empty line, so the alert keeps a text row.
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

Canvas DrawAlert(const TerminalIo& io, const std::u32string& text, int16_t focused) {
    Canvas canvas = OverBackdrop(io);
    const CellSize size = canvas.Size();
    const int cols = std::min(kWidest, size.cols);
    // Two frame cells and two margins of 2 leave 54 of 60 columns for text. The floor of 1 matters
    // on a very narrow terminal: at width 0 Wrap would cut nothing off a word and never finish.
    const std::vector<std::u32string> lines = Wrap(text, std::max(cols - 2 - 2 * kMargin, 1));
    const int rows = int(lines.size()) + 5;  // frame, blank, text, blank, buttons, frame
    const int top = std::max((size.rows - rows) / 2, 0);
    const int left = std::max((size.cols - cols) / 2, 0);
    canvas.Frame(top, left, rows, cols, kCaption);
    for (size_t i = 0; i < lines.size(); ++i) {
        canvas.Text(top + 2 + int(i), left + 1 + kMargin, lines[i], kPlain, cols - 2 - 2 * kMargin);
    }
    const std::u32string ok = U"[ OK ]";
    const std::u32string cancel = U"[ Cancel ]";
    const int buttons = int(ok.size() + 3 + cancel.size());
    const int row = top + rows - 2;
    // The buttons take 6 + 3 + 10 = 19 cells, so in a 60-column frame they start 20 cells in.
    const int col = left + std::max((cols - buttons) / 2, 0);
    const int cancelCol = col + int(ok.size()) + 3;
    canvas.Text(row, col, ok, uint8_t(kBold | (focused == kOk ? kReverse : kPlain)));
    canvas.Text(row, cancelCol, cancel, focused == kCancel ? kReverse : kPlain);
    // Two cells in, past the bracket and space, is the first letter of the focused label.
    canvas.PlaceCursor(row, (focused == kOk ? col : cancelCol) + 2);
    return canvas;
}

}  // namespace

int16_t RunTerminalAlert(TerminalIo& io, const std::string& text) {
    const std::u32string shown = FromHostText(text);
    // A copy, not a reference, so it still holds the old picture after the alert has been shown.
    const Canvas behind = io.backdrop;
    int16_t focused = kOk;
    int16_t pressed = 0;
    while (pressed == 0) {
        if (io.show) {
            io.show(DrawAlert(io, shown, focused));
        }
        const Key key = io.read();
        switch (key.kind) {
            case Key::Kind::Tab:
            case Key::Kind::BackTab:
            case Key::Kind::Left:
            case Key::Kind::Right:
                focused = focused == kOk ? kCancel : kOk;
                break;
            case Key::Kind::Enter:
                pressed = focused;
                break;
            case Key::Kind::Character:
                if (key.character == U' ' && !key.alt) {
                    pressed = focused;
                } else if (io.beep) {
                    io.beep();
                }
                break;
            case Key::Kind::Escape:
            // Input that has ended counts as Cancel; otherwise the loop would wait for a press
            // that cannot come.
            case Key::Kind::Closed:
                pressed = kCancel;
                break;
            // Other keys, a resize among them, change nothing here, but the next pass draws the
            // alert afresh.
            default:
                break;
        }
    }
    // What was behind the alert is shown again as it was.
    Present(io, behind);
    return pressed;
}

}  // namespace host::terminal
