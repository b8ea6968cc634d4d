#pragma once

// Where a cursor lands among the rows while a row is dragged, from the rows' vertical
// middles in list coordinates. Only laid-out rows have a middle (members of a collapsed
// folder do not), so every rule passes over rows without one.

#include <QHash>

#include <optional>
#include <vector>

namespace orvelo {

using RowMidYs = QHash<int, double>;

// Half the distance between the two topmost middles; 30 without two rows.
double rowApproxHalfHeight(const RowMidYs& midYs);
// The first laid-out row whose middle lies below the cursor; the row count past the last.
int computeInsertIndex(const RowMidYs& midYs, int rowCount, double cursorY);
// The row whose middle is nearest the cursor, within half a row.
std::optional<int> rowIndexAtCursorY(const RowMidYs& midYs, double cursorY);
// A drop of these rows (ascending) there would leave them where they are.
bool isNoOpMultiTarget(const std::vector<int>& sourceIndices, int insertAt);
// Between the laid-out rows above and below the insertion point; half a row beyond the
// first or last one. None for an empty list or a row without a middle.
std::optional<double> insertionLineY(const RowMidYs& midYs, int rowCount, int insertAt);

}  // namespace orvelo
