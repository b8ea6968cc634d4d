#pragma once

// Small drawing helpers the column's painted views share: fonts at the widget's interface
// scale, text measuring, and the round dots and rounded chips the views draw.

#include "ui/InterfaceScaling.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QHelpEvent;
class QPainter;
class QWidget;

namespace orvelo {

QFont columnFont(const QWidget* widget, TextStyle style, std::optional<FontDesign> design = std::nullopt,
                 std::optional<QFont::Weight> weight = std::nullopt);
// A point size times the widget's scale, as the symbol sizes are given.
double scaledPoints(const QWidget* widget, double points);
double textWidth(const QFont& font, const QString& text);
double lineHeight(const QFont& font);

void paintDot(QPainter& painter, const QRectF& box, const QColor& color);
void paintRoundedFill(QPainter& painter, const QRectF& box, double radius, const QColor& color);
// Text drawn vertically centred in the box, from its left edge.
void paintText(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color, const QString& text);
// Answers a tool-tip event with the help of the part under the pointer, or hides any
// shown when that part has none.
void showHelp(QWidget* widget, QHelpEvent* event, const QString& text);
// Makes a painted view re-measure and repaint whenever the interface scale changes.
void followInterfaceScale(QWidget* widget);

}  // namespace orvelo
