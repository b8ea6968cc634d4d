/*
 * Turns a cursor height into a row, an insertion index or a line position, using the rows' middles
 * alone. The functions keep no state. Row distance is estimated from the two topmost middles, and
 * both the hit test and the outer line positions build on that estimate.
 */
#include "mainwindow/playlist/DragGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {
constexpr double kDefaultHalfHeight = 30.0;

std::optional<double> midY(const RowMidYs& midYs, int index) {
    const auto found = midYs.constFind(index);
    return found == midYs.cend() ? std::nullopt : std::optional<double>(*found);
}

// The nearest laid-out row above the insertion point: a drop past a collapsed folder's
// hidden members draws its line below the folder row.
std::optional<double> laidOutMidAbove(const RowMidYs& midYs, int insertAt) {
    for (int index = insertAt - 1; index >= 0; --index) {
        if (const auto y = midY(midYs, index)) return y;
    }
    return std::nullopt;
}
}  // namespace

// The hash has no order, so the two smallest values are sorted to the front: middles 100, 20 and
// 60 give (60 - 20) / 2 = 20.
double rowApproxHalfHeight(const RowMidYs& midYs) {
    if (midYs.size() < 2) return kDefaultHalfHeight;
    std::vector<double> values(midYs.cbegin(), midYs.cend());
    std::partial_sort(values.begin(), values.begin() + 2, values.end());
    return (values[1] - values[0]) * 0.5;
}

// Relies on middles growing with the index. With 20, 60 and 100, a cursor at 60 gives 2, since a
// middle level with the cursor counts as passed.
int computeInsertIndex(const RowMidYs& midYs, int rowCount, double cursorY) {
    for (int index = 0; index < rowCount; ++index) {
        const auto y = midY(midYs, index);
        if (y && *y > cursorY) return index;
    }
    return rowCount;
}

std::optional<int> rowIndexAtCursorY(const RowMidYs& midYs, double cursorY) {
    const double half = rowApproxHalfHeight(midYs);
    std::optional<int> best;
    double bestDistance = 0.0;
    for (auto it = midYs.cbegin(); it != midYs.cend(); ++it) {
        const double distance = std::abs(cursorY - it.value());
        if (distance > half) continue;
        if (!best || distance < bestDistance) {
            best = it.key();
            bestDistance = distance;
        }
    }
    return best;
}

// Rows 2, 3 and 4 stay put for insertion points 2 to 5, while 6 moves them. Rows with a gap, such
// as 2 and 4, always count as a move.
bool isNoOpMultiTarget(const std::vector<int>& sourceIndices, int insertAt) {
    if (sourceIndices.empty()) return true;
    const int first = sourceIndices.front();
    const int last = sourceIndices.back();
    const bool contiguous = static_cast<int>(sourceIndices.size()) == last - first + 1;
    return contiguous && first <= insertAt && insertAt <= last + 1;
}

// With middles 20, 60 and 100, point 0 gives 0, point 2 gives 80 and point 3 gives 120.
std::optional<double> insertionLineY(const RowMidYs& midYs, int rowCount, int insertAt) {
    if (rowCount <= 0) return std::nullopt;
    const double half = rowApproxHalfHeight(midYs);
    if (insertAt <= 0) {
        const auto first = midY(midYs, 0);
        return first ? std::optional<double>(*first - half) : std::nullopt;
    }
    const auto above = laidOutMidAbove(midYs, std::min(insertAt, rowCount));
    if (!above) return std::nullopt;
    if (insertAt >= rowCount) return *above + half;
    const auto below = midY(midYs, insertAt);
    if (!below) return std::nullopt;
    return (*above + *below) / 2.0;
}

}  // namespace orvelo
