// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Dialog template 100, "EDL Output": every control with its class, text, place and flags.

#include <gtest/gtest.h>

#include <string>

#include "shell/export_request.h"

namespace {

// Compares the module's dialog template 100 with values written out by hand. FindDialog looks the
// template up by id in XRESOURCES and returns null when it is absent, so both tests assert on the
// result before reading it. One test checks the frame and font, and the other walks the template's
// items in step with kControls. Rows are matched by position, so a control moved to another place
// in the order fails even if its fields are right.
const ModuleDialog* FindDialog(int16_t id) {
    for (int32_t i = 0; i < XRESOURCES.dialogCount; ++i) {
        if (XRESOURCES.dialogs[i].id == id) {
            return &XRESOURCES.dialogs[i];
        }
    }
    return nullptr;
}

// The labels share the id -1, so a row is identified by its position and not by its id.
const ModuleDialogItem kControls[] = {
    {-1, "static", "&Title for this EDL:", 8, 6, 102, 8, 0},
    {10, "gedit", "", 6, 18, 175, 13, DIALOG_ITEM_AUTOSCROLL},
    {-1, "static", "&Start Time Code:", 11, 40, 54, 8, 0},
    {11, "gedit", "", 69, 37, 57, 12, DIALOG_ITEM_AUTOSCROLL},
    {12, "static", "", 131, 40, 50, 10, 0},
    {-1, "static", "Frame Rate:", 25, 55, 39, 8, 0},
    {13, "static", "", 68, 55, 54, 10, 0},
    {14, "checkbox", "&Drop Frame", 130, 55, 49, 10, 0},
    {-1, "static", "&Audio Processing:", 7, 73, 59, 9, 0},
    {15, "combobox", "", 70, 70, 110, 36, DIALOG_ITEM_DROPDOWN},
    {-1, "static", "&Level Notes:", 24, 92, 43, 8, 0},
    {16, "combobox", "", 70, 89, 110, 48, DIALOG_ITEM_DROPDOWN},
    {17, "checkbox", "Create &B-roll", 20, 107, 60, 10, 0},
    {18, "checkbox", "B-&roll in separate file", 96, 107, 81, 10, 0},
    {19, "button", "&Wipe Codes...", 7, 128, 67, 14, 0},
    {1, "button", "OK", 88, 128, 44, 14, DIALOG_ITEM_DEFAULT},
    {2, "button", "Cancel", 137, 128, 44, 14, 0},
};

TEST(DialogTemplate, FrameOfEdlOutput) {
    const ModuleDialog* dialog = FindDialog(100);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "EDL Output");
    EXPECT_STREQ(dialog->fontName, "MS Sans Serif");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->cx, 186);
    EXPECT_EQ(dialog->cy, 147);
    EXPECT_EQ(XRESOURCES.dialogCount, 1);
}

TEST(DialogTemplate, EveryControlInOrder) {
    const ModuleDialog* dialog = FindDialog(100);
    ASSERT_NE(dialog, nullptr);
    // Must hold before the loop, which runs to the template's own count but indexes kControls as
    // well; with more than 17 items it would read past the table.
    ASSERT_EQ(dialog->itemCount, int16_t(std::size(kControls)));
    for (int i = 0; i < dialog->itemCount; ++i) {
        const ModuleDialogItem& got = dialog->items[i];
        const ModuleDialogItem& want = kControls[i];
        // Names the row in failure messages by position, text and id together, because several
        // rows have an empty text and the labels share one id.
        SCOPED_TRACE("control " + std::to_string(i) + " (" + want.text + ", id " +
                     std::to_string(want.id) + ")");
        EXPECT_EQ(got.id, want.id);
        // Class and text are compared by their characters; the two tables hold different pointers.
        EXPECT_STREQ(got.controlClass, want.controlClass);
        EXPECT_STREQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style, want.style);
    }
}

}  // namespace
