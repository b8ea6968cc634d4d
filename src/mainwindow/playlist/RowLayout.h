#pragma once

// Where everything of one playlist row goes and how it looks: a display list of texts,
// symbols, fills and progress bars with their tooltips and button actions, built from the
// row's inputs alone. The row widget paints it, hit-tests its buttons and answers its
// tooltips from it, so what is drawn, clicked and explained cannot disagree.

#include "mainwindow/playlist/RowInputs.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace orvelo {

// The named colours of the dark appearance the rows use.
namespace rowcolor {
QColor primary();
QColor secondary();
QColor red();
QColor orange();
QColor green();
QColor blue();
QColor purple();
QColor gray();
}  // namespace rowcolor

enum class RowAction { none, toggleLoop, cycleAutoMode, remove, toggleCollapse };

struct RowElement {
    enum class Kind { text, symbol, fill, progress };
    Kind kind = Kind::text;
    QRectF rect;
    QString text;          // Kind::text
    QString symbol;        // Kind::symbol, drawn centred in rect
    double glyphSide = 0;  // Kind::symbol: the drawn size inside a larger button; 0 fills rect
    QFont font;
    QColor color;
    double progress = 0.0;  // Kind::progress, 0…1
    QString toolTip;
    RowAction action = RowAction::none;
};

// The row's highlight: the first rule that holds of drop target, current, selected, hovered.
struct RowHighlight {
    QColor fill;  // invalid: no background
    bool outlined = false;
};
RowHighlight rowBackground(const RowInputs& inputs, bool isRowHovered);

struct RowLayout {
    RowHighlight highlight;
    std::vector<RowElement> elements;
    // Where the drag handle sits; empty when the row has none.
    QRectF handleRect;
    // The clip body that answers the body drag; empty for other rows.
    QRectF bodyRect;
    // Where the rename field goes while renaming.
    QRectF renameRect;
};

// The row's height at an interface scale; fixed per variant so the list can lay out
// thousands of rows without building them.
double rowHeight(RowVariant variant, double scale);
RowLayout layoutRow(const RowInputs& inputs, bool isRowHovered, double width, double scale);

}  // namespace orvelo
