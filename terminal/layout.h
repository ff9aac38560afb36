// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A dialog template's controls placed on character cells.
#pragma once

#include <vector>

#include "shell/module_resources.h"
#include "terminal/canvas.h"

namespace host::terminal {

/// Cells from a row and column, relative to the inside of the dialog's frame.
struct CellRect {
    int row = 0;
    int col = 0;
    int cols = 0;
};

struct DialogLayout {
    CellSize inside;                 // the dialog's inside, without its frame
    std::vector<CellRect> controls;  // one per template item, in template order
};

/// Dialog units per column and per row. A dialog unit is a quarter of the template font's
/// average character width across and an eighth of its height down; the font is
/// proportional, so its texts are narrower than the same number of terminal cells, and three
/// units to a column keep every text of a template inside its control.
inline constexpr int kUnitsPerCol = 3;
inline constexpr int kUnitsPerRow = 8;
/// The height of a drop-down list's closed field; the template gives its dropped height.
inline constexpr int kClosedListUnits = 12;

/// Places the controls of a template: each on one row, the row that holds the middle of its
/// line of controls; controls whose middles lie within half a row of each other (a label and
/// the field it names) form one line.
DialogLayout LayOutDialog(const ModuleDialog& dialogTemplate);

}  // namespace host::terminal
