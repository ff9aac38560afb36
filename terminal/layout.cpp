// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// A dialog template's controls placed on character cells.
#include "terminal/layout.h"

#include <algorithm>
#include <numeric>

namespace host::terminal {

namespace {

// Turns a template's dialog units into rows and columns of cells. LayOutDialog sorts the controls
// by their vertical middles, gathers close ones into lines and gives each line one row below the
// previous line's. Results are stored by template index, so callers can pair them with the
// controls in template order.
constexpr int kSameLineUnits = kUnitsPerRow / 2;

// Rounds to the nearest column: 7 units give 2, 8 give 3.
int Columns(int units) {
    return (units + kUnitsPerCol / 2) / kUnitsPerCol;
}

int Middle(const ModuleDialogItem& item) {
    const int height = (item.style & DIALOG_ITEM_DROPDOWN) != 0 ? kClosedListUnits : item.cy;
    return item.y + height / 2;
}

}  // namespace

DialogLayout LayOutDialog(const ModuleDialog& dialogTemplate) {
    DialogLayout layout;
    const int count = std::max<int>(dialogTemplate.itemCount, 0);
    layout.controls.resize(size_t(count));
    layout.inside = {dialogTemplate.cy / kUnitsPerRow, Columns(dialogTemplate.cx)};

    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so controls with equal middles keep their template order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return Middle(dialogTemplate.items[a]) < Middle(dialogTemplate.items[b]);
    });

    int previousRow = -1;
    for (size_t first = 0; first < order.size();) {
        // One line: the controls whose middles lie within half a row of the first one's.
        const int lineStart = Middle(dialogTemplate.items[order[first]]);
        size_t end = first;
        int middles = 0;
        while (end < order.size() &&
               Middle(dialogTemplate.items[order[end]]) - lineStart < kSameLineUnits) {
            middles += Middle(dialogTemplate.items[order[end]]);
            ++end;
        }
        // Middles of 13 and 14 average 13, which is row 1.
        int row = middles / int(end - first) / kUnitsPerRow;
        // Lines that would share a row are pushed down, so they never overlap.
        row = std::max(row, previousRow + 1);
        for (size_t i = first; i < end; ++i) {
            const ModuleDialogItem& item = dialogTemplate.items[order[i]];
            const int col = Columns(item.x);
            // Both edges are rounded, not the width, so controls that touch in the template still
            // touch in cells.
            layout.controls[size_t(order[i])] = {row, col, Columns(item.x + item.cx) - col};
        }
        previousRow = row;
        first = end;
    }
    layout.inside.rows = std::max(layout.inside.rows, previousRow + 1);
    return layout;
}

}  // namespace host::terminal
