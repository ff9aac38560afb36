// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// Editing one line of text with the keyboard, as an edit control does.
#include "terminal/line_edit.h"

#include <algorithm>

namespace host::terminal {

namespace {

// Applies editing keys to a line of text held apart from any dialog, and draws that line as a
// field. ApplyEditKey changes the LineEdit and returns an outcome that tells the caller whether to
// store a text, store a caret or beep. Text changes go through Replace, caret moves through
// MoveTo, and both leave the selection empty. DrawEditField leaves the line alone but adjusts the
// caller's scroll position.
bool Typed(const Key& key) {
    return key.kind == Key::Kind::Character && !key.alt && key.character >= 0x20 &&
           key.character != 0x7F;
}

// Tries the edit on a copy, so a refused one leaves text and selection as they were. An empty
// `fits` means no limit.
EditOutcome Replace(LineEdit& edit, size_t first, size_t last, std::u32string_view with,
                    const EditRules& rules) {
    std::u32string text = edit.text;
    text.replace(first, last - first, with);
    if (rules.fits && !rules.fits(text)) {
        return EditOutcome::Refused;
    }
    edit.text = std::move(text);
    edit.first = edit.last = first + with.size();
    return EditOutcome::Changed;
}

EditOutcome MoveTo(LineEdit& edit, size_t caret) {
    edit.first = edit.last = caret;
    return EditOutcome::Moved;
}

}  // namespace

EditOutcome ApplyEditKey(LineEdit& edit, const Key& key, const EditRules& rules) {
    // Brings positions from outside into range, the caret first because `first` is then bounded by
    // it. For a text of 3 characters, 5 and 9 both become 3.
    edit.last = std::min(edit.last, edit.text.size());
    edit.first = std::min(edit.first, edit.last);
    const bool selection = edit.first != edit.last;
    switch (key.kind) {
        case Key::Kind::Character:
            if (!Typed(key)) {
                return EditOutcome::NotAnEditKey;
            }
            if (rules.accepts && !rules.accepts(key.character)) {
                return EditOutcome::Refused;
            }
            return Replace(edit, edit.first, edit.last, std::u32string(1, key.character), rules);
        case Key::Kind::Backspace:
            if (selection) {
                return Replace(edit, edit.first, edit.last, U"", rules);
            }
            // Nothing stands before the caret, so this counts as a move and does not beep.
            return edit.last == 0 ? EditOutcome::Moved
                                  : Replace(edit, edit.last - 1, edit.last, U"", rules);
        case Key::Kind::Delete:
            if (selection) {
                return Replace(edit, edit.first, edit.last, U"", rules);
            }
            return edit.last == edit.text.size()
                       ? EditOutcome::Moved
                       : Replace(edit, edit.last, edit.last + 1, U"", rules);
        case Key::Kind::Left:
            // With a selection, Left goes to its start and Right to its end, without a further
            // step.
            return MoveTo(edit, selection ? edit.first : edit.last - (edit.last > 0 ? 1 : 0));
        case Key::Kind::Right:
            return MoveTo(edit, selection ? edit.last : std::min(edit.last + 1, edit.text.size()));
        case Key::Kind::Home:
            return MoveTo(edit, 0);
        case Key::Kind::End:
            return MoveTo(edit, edit.text.size());
        default:
            return EditOutcome::NotAnEditKey;
    }
}

void DrawEditField(Canvas& canvas, int row, int col, int width, const LineEdit& edit, bool focused,
                   bool greyed, size_t& scroll) {
    const int inside = std::max(width - 2, 1);
    const size_t caret = std::min(edit.last, edit.text.size());
    // The caret may stand after the last character, so the field shows inside - 1 of them
    // before it.
    if (caret < scroll) {
        scroll = caret;
    } else if (caret >= scroll + size_t(inside)) {
        // Scrolls just far enough. With 8 cells inside and scroll 0, a caret at 8 moves scroll to
        // 1 and stands in the last cell.
        scroll = caret - size_t(inside) + 1;
    }
    scroll = std::min(scroll, edit.text.size());
    const uint8_t base = greyed ? kGreyed : kPlain;
    canvas.Text(row, col, U"[", base);
    // Blanks first, so the underline runs the full width under a short text.
    canvas.Text(row, col + 1, std::u32string(size_t(inside), U' '), base | kUnderline);
    canvas.Text(row, col + 1, std::u32string_view(edit.text).substr(scroll), base | kUnderline,
                inside);
    canvas.Text(row, col + 1 + inside, U"]", base);
    if (!focused) {
        return;
    }
    // Starting no earlier than scroll keeps i - scroll from wrapping round, as both are unsigned.
    for (size_t i = std::max(edit.first, scroll); i < edit.last; ++i) {
        if (i - scroll < size_t(inside)) {
            canvas.Style(row, col + 1 + int(i - scroll), 1, base | kUnderline | kReverse);
        }
    }
    canvas.PlaceCursor(row, col + 1 + int(caret - scroll));
}

}  // namespace host::terminal
