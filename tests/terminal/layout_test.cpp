// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The EDL Output dialog's template placed on character cells: rows, columns and room.

#include <gtest/gtest.h>

#include <map>

#include "shell/export_request.h"
#include "terminal/focus.h"
#include "terminal/layout.h"
#include "terminal/text.h"

namespace {

using host::terminal::CellRect;
using host::terminal::DialogLayout;

// Lays out the dialog template with id 100 on character cells and checks that controls stay inside
// the window, keep their lines in order and have room for their texts. The tests take the template
// from the module's resources and pass it to LayOutDialog. The resulting rectangles are indexed
// like the template's items, so the index from Item serves both lists. A missing template or item
// throws, which fails the test before a wrong rectangle is read.
const ModuleDialog& EdlOutputTemplate() {
    for (int32_t i = 0; i < XRESOURCES.dialogCount; ++i) {
        if (XRESOURCES.dialogs[i].id == 100) {
            return XRESOURCES.dialogs[i];
        }
    }
    throw std::runtime_error("no dialog template 100");
}

/// The template index of the item with that id, or of the label with that text.
size_t Item(const ModuleDialog& dialog, int16_t id, const char* label = nullptr) {
    for (int16_t i = 0; i < dialog.itemCount; ++i) {
        const ModuleDialogItem& item = dialog.items[i];
        // A label, when given, decides alone: it is compared with the raw text, '&' included, of
        // items whose id is -1, and the id passed (0 in these tests) is ignored.
        if (label != nullptr ? item.id == -1 && std::string(item.text) == label : item.id == id) {
            return size_t(i);
        }
    }
    throw std::runtime_error("no such item");
}

/// The cells a control's text takes as the dialog draws it.
int DrawnWidth(const ModuleDialogItem& item) {
    const std::string cls = item.controlClass;
    const int text =
        int(host::terminal::ShownText(host::terminal::FromHostText(item.text), nullptr).size());
    if (cls == "checkbox") {
        return 4 + text;  // "[X] " and the label
    }
    if (cls == "button") {
        return 4 + text;  // "[ " label " ]"
    }
    // For the remaining classes the width check only asks for at least one cell.
    return cls == "static" ? text : 1;
}

TEST(TerminalLayout, TemplateHundredFitsSixtyTwoByEighteenCells) {
    const DialogLayout layout = host::terminal::LayOutDialog(EdlOutputTemplate());
    EXPECT_EQ(layout.inside.cols, 62);  // 186 units
    EXPECT_EQ(layout.inside.rows, 18);  // 147 units
    ASSERT_EQ(layout.controls.size(), size_t(EdlOutputTemplate().itemCount));
    for (const CellRect& rect : layout.controls) {
        EXPECT_GE(rect.row, 0);
        EXPECT_LT(rect.row, layout.inside.rows);
        EXPECT_GE(rect.col, 0);
        // This sum is the first column past the control, so it may equal 62, while a row must stay
        // below 18.
        EXPECT_LE(rect.col + rect.cols, layout.inside.cols);
    }
}

TEST(TerminalLayout, EachLabelSharesTheRowOfTheControlsItNames) {
    const ModuleDialog& dialog = EdlOutputTemplate();
    const DialogLayout layout = host::terminal::LayOutDialog(dialog);
    auto row = [&](size_t item) { return layout.controls[item].row; };
    // One line of the dialog each, from top to bottom.
    const std::vector<std::vector<size_t>> lines = {
        {Item(dialog, 0, "&Title for this EDL:")},
        {Item(dialog, 10)},
        {Item(dialog, 0, "&Start Time Code:"), Item(dialog, 11), Item(dialog, 12)},
        {Item(dialog, 0, "Frame Rate:"), Item(dialog, 13), Item(dialog, 14)},
        {Item(dialog, 0, "&Audio Processing:"), Item(dialog, 15)},
        {Item(dialog, 0, "&Level Notes:"), Item(dialog, 16)},
        {Item(dialog, 17), Item(dialog, 18)},
        {Item(dialog, 19), Item(dialog, 1), Item(dialog, 2)},
    };
    // Starting at -1 lets the first line sit on row 0; later lines must lie strictly lower, with
    // gaps allowed.
    int above = -1;
    for (const auto& line : lines) {
        for (size_t item : line) {
            EXPECT_EQ(row(item), row(line.front())) << dialog.items[item].id;
        }
        EXPECT_GT(row(line.front()), above) << dialog.items[line.front()].id;
        above = row(line.front());
    }
}

TEST(TerminalLayout, ControlsOfOneRowKeepApartAndEveryTextFitsItsControl) {
    const ModuleDialog& dialog = EdlOutputTemplate();
    const DialogLayout layout = host::terminal::LayOutDialog(dialog);
    std::map<int, std::vector<size_t>> rows;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        rows[layout.controls[i].row].push_back(i);
        EXPECT_LE(DrawnWidth(dialog.items[i]), layout.controls[i].cols) << dialog.items[i].text;
    }
    for (const auto& [row, items] : rows) {
        for (size_t a : items) {
            for (size_t b : items) {
                const CellRect& left = layout.controls[a];
                const CellRect& right = layout.controls[b];
                // Looks at a pair with the leftmost control first. Touching is allowed: a control
                // at column 46 with 14 cells ends at 60, where the next may start.
                if (a != b && left.col <= right.col) {
                    EXPECT_LE(left.col + left.cols, right.col)
                        << "row " << row << ": " << dialog.items[a].id << " and "
                        << dialog.items[b].id;
                }
            }
        }
    }
}

TEST(TerminalLayout, ColumnsAreThreeUnitsAndRowsEight) {
    const ModuleDialog& dialog = EdlOutputTemplate();
    const DialogLayout layout = host::terminal::LayOutDialog(dialog);
    const CellRect title = layout.controls[Item(dialog, 10)];  // 6,18 175x13
    EXPECT_EQ(title.col, 2);
    EXPECT_EQ(title.cols, 58);
    // The top edge alone, 18 / 8 = 2.25, would not give row 3; the control's middle, 24.5 / 8 =
    // 3.06, does.
    EXPECT_EQ(title.row, 3);
    const CellRect cancel = layout.controls[Item(dialog, 2)];  // 137,128 44x14
    EXPECT_EQ(cancel.col, 46);
    // The width agrees with rounding both edges: 137 / 3 = 45.67 gives 46 and 181 / 3 = 60.33
    // gives 60, which leaves 14 cells, although 44 / 3 is 14.67.
    EXPECT_EQ(cancel.cols, 14);
    EXPECT_EQ(cancel.row, 16);
}

}  // namespace
