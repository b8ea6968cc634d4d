/*
 * Helpers for views that paint themselves: they turn the widget's interface scale into fonts and
 * lengths, measure text and draw simple shapes. The painting functions save the painter's state
 * first and restore it at the end, so a caller's pen, brush, font and render hints survive.
 */
#include "mainwindow/column/ColumnPainting.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWidget>

namespace orvelo {

QFont columnFont(const QWidget* widget, TextStyle style, std::optional<FontDesign> design,
                 std::optional<QFont::Weight> weight) {
    return ScaledStyleFont{uiFontScaleValue(widget), style, design, weight}.resolved();
}

// At a scale of 1.5, 10 points become 15; the result is not rounded.
double scaledPoints(const QWidget* widget, double points) { return points * uiFontScaleValue(widget); }

// The advance is where following text would start, not the edge of the ink.
double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

void paintDot(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(box);
    painter.restore();
}

void paintRoundedFill(QPainter& painter, const QRectF& box, double radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

void paintText(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color, const QString& text) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // A line break in the text is drawn as a space.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void showHelp(QWidget* widget, QHelpEvent* event, const QString& text) {
    if (text.isEmpty()) {
        // An old tip is hidden, and ignoring the event lets Qt offer it to the parent widget.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(event->globalPos(), text, widget);
    }
}

void followInterfaceScale(QWidget* widget) {
    // The font binding is only a carrier: a scale change re-sets the widget's font, and
    // the font change re-measures and repaints it.
    scaledFont(widget, TextStyle::caption);
}

}  // namespace orvelo
