/*
 * Maps the middle of each row widget into the list's coordinates.
 */
#include "mainwindow/RowPositionReport.h"

#include <QWidget>

namespace orvelo {

QHash<int, double> reportRowMidYs(const QWidget& coordinateSpace,
                                  const std::vector<std::pair<int, const QWidget*>>& rows) {
    QHash<int, double> midYs;
    midYs.reserve(qsizetype(rows.size()));
    for (const auto& [index, row] : rows) {
        // Unlike a test of isVisible(), isHidden() keeps rows whose ancestor is merely not shown.
        if (!row || row->isHidden()) continue;
        const QPointF middle = row->mapTo(&coordinateSpace, QPointF(0, row->height() / 2.0));
        midYs.insert(index, middle.y());
    }
    return midYs;
}

}  // namespace orvelo
