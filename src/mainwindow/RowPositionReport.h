#pragma once

// The list's report of where its rows sit: each built row's vertical middle in the list's
// own coordinates (the space the drag geometry works in), keyed by playlist index.

#include <QHash>

#include <utility>
#include <vector>

class QWidget;

namespace orvelo {

// One entry per row widget that is shown; rows of collapsed folders have no widget and so
// no entry. Later entries for the same index replace earlier ones.
QHash<int, double> reportRowMidYs(const QWidget& coordinateSpace,
                                  const std::vector<std::pair<int, const QWidget*>>& rows);

}  // namespace orvelo
