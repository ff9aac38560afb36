// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The save dialog on the terminal: a prompt over the proposed path, which the person edits.
#include <algorithm>

#include "terminal/line_edit.h"
#include "terminal/prompts.h"
#include "terminal/text.h"

namespace host::terminal {

namespace {

constexpr int kWidest = 72;
constexpr int kMargin = 2;
constexpr size_t kLongestPath = 259;  // the module's path buffer, less its zero
constexpr std::u32string_view kCaption = U"Save";
constexpr std::u32string_view kKeys = U"Enter: Save   Esc: Cancel";

/// The folder as it fits in `width` cells: its end, which names it, is kept.
std::u32string FolderLine(const std::u32string& folder, int width) {
    std::u32string line = U"In " + folder;
    if (int(line.size()) <= width) {
        return line;
    }
    const size_t keep = size_t(std::max(width - 4, 0));
    return U"In …" + folder.substr(folder.size() - std::min(keep, folder.size()));
}

Canvas DrawPrompt(const TerminalIo& io, const std::u32string& prompt, const LineEdit& edit,
                  const std::u32string& folder, size_t& scroll) {
    Canvas canvas = OverBackdrop(io);
    const CellSize size = canvas.Size();
    const int cols = std::min(kWidest, size.cols);
    const int inside = std::max(cols - 2 - 2 * kMargin, 3);
    const int rows = 8;  // frame, blank, prompt, field, folder, blank, keys, frame
    const int top = std::max((size.rows - rows) / 2, 0);
    const int left = std::max((size.cols - cols) / 2, 0);
    const int col = left + 1 + kMargin;
    canvas.Frame(top, left, rows, cols, kCaption);
    canvas.Text(top + 2, col, prompt, kPlain, inside);
    canvas.Text(top + 4, col, FolderLine(folder, inside), kGreyed, inside);
    canvas.Text(top + 6, col, kKeys, kGreyed, inside);
    DrawEditField(canvas, top + 3, col, inside, edit, true, false, scroll);
    return canvas;
}

}  // namespace

std::optional<std::string> RunTerminalSavePrompt(TerminalIo& io, const std::string& prompt,
                                                 const std::string& proposed,
                                                 const std::string& folder) {
    const std::u32string shownPrompt = FromHostText(prompt);
    // The folder's name is the file system's, in UTF-8; the terminal shows it as it can.
    const std::u32string shownFolder = FromUtf8(folder);
    LineEdit edit{FromHostText(proposed), 0, 0};
    edit.last = edit.text.size();
    const EditRules rules{
        [](char32_t c) { return c >= 0x20 && c != 0x7F; },
        [](const std::u32string& text) { return ToUtf8(text).size() <= kLongestPath; }};
    const Canvas behind = io.backdrop;
    size_t scroll = 0;
    std::optional<std::string> chosen;
    bool done = false;
    while (!done) {
        if (io.show) {
            io.show(DrawPrompt(io, shownPrompt, edit, shownFolder, scroll));
        }
        const Key key = io.read();
        if (key.kind == Key::Kind::Escape || key.kind == Key::Kind::Closed) {
            done = true;
        } else if (key.kind == Key::Kind::Enter && !edit.text.empty()) {
            chosen = ToUtf8(edit.text);
            done = true;
        } else if (key.kind == Key::Kind::Enter ||
                   ApplyEditKey(edit, key, rules) == EditOutcome::Refused) {
            if (io.beep) {
                io.beep();
            }
        }
    }
    Present(io, behind);
    return chosen;
}

}  // namespace host::terminal
