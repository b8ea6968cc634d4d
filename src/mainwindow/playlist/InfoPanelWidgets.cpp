/*
 * Paints and lays out the parts of a label/value panel. Both label classes keep QLabel's text,
 * font and palette but take over painting: one draws a shortened string itself, the other draws
 * its shape and then lets QLabel put the text on top. The free functions build a grid with a fixed
 * label column and a value column that takes the spare width. Rows are appended one at a time and
 * find their position from the grid itself, so no counter is kept.
 */
#include "mainwindow/playlist/InfoPanelWidgets.h"

#include "mainwindow/playlist/RowLayout.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvelo {

namespace {

constexpr int kLabelColumnWidth = 120;
constexpr int kLabelValueSpacing = 16;
constexpr int kInfoRowSpacing = 4;
constexpr int kBadgePaddingX = 6;
constexpr int kBadgePaddingY = 2;
constexpr double kBadgeCornerRadius = 4.0;

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), mode_(mode) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The zero width lets a layout make the label narrower than its full text; with QLabel's own
// minimum the text would hold the column open instead of being shortened.
QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

// Measures with the font that paintEvent draws with, because italic glyphs can differ in width
// from upright ones.
QString ElidedLabel::shownText() const {
    return QFontMetrics(drawnFont()).elidedText(text(), mode_, contentsRect().width());
}

void ElidedLabel::setItalic(bool italic) {
    italic_ = italic;
    update();
}

QFont ElidedLabel::drawnFont() const {
    QFont drawn = font();
    drawn.setItalic(italic_);
    return drawn;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(drawnFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

InfoBadge::InfoBadge(const QString& text, QColor textColor, BadgeShape shape, double decorationOpacity, QWidget* parent)
    : QLabel(text, parent), color_(textColor), shape_(shape), decorationOpacity_(decorationOpacity) {
    setContentsMargins(kBadgePaddingX, kBadgePaddingY, kBadgePaddingX, kBadgePaddingY);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextColor(this, textColor);
}

void InfoBadge::paintEvent(QPaintEvent* event) {
    {
        // This painter must be gone before QLabel::paintEvent opens its own on the same widget,
        // hence the inner block.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor decoration = color_;
        decoration.setAlphaF(static_cast<float>(decorationOpacity_));
        // Half a pixel inward keeps the 1-pixel outline inside the widget and on pixel centres: a
        // badge of 40 by 18 gives a box from 0.5 to 39.5 and from 0.5 to 17.5, so a capsule's
        // corner radius is 8.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (shape_ == BadgeShape::capsule) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(decoration);
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        } else {
            painter.setPen(QPen(decoration, 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, kBadgeCornerRadius, kBadgeCornerRadius);
        }
    }
    QLabel::paintEvent(event);
}

QToolButton* symbolButton(const QString& symbol, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    button->setObjectName(symbol);
    const int size = parent ? parent->fontMetrics().height() : 12;
    button->setIcon(symbolIcon(symbol, rowcolor::secondary(), size));
    button->setIconSize(QSize(size, size));
    return button;
}

QGridLayout* infoRowGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kLabelValueSpacing);
    grid->setVerticalSpacing(kInfoRowSpacing);
    grid->setColumnMinimumWidth(0, kLabelColumnWidth);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLabel* infoRowLabel(const QString& label, QWidget* parent) {
    auto* text = new QLabel(label, parent);
    scaledFont(text, TextStyle::caption, std::nullopt, QFont::Medium);
    text->setFixedWidth(kLabelColumnWidth);
    return text;
}

void addInfoRow(QGridLayout* grid, const QString& label, QWidget* value) {
    // An empty QGridLayout already reports one row, so rowCount() alone would leave row 0 blank.
    // After the first pair it still returns 1, which is the next free row.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    // Values take the rows' caption size unless they chose their own.
    if (!value->testAttribute(Qt::WA_SetFont)) scaledFont(value, TextStyle::caption);
    grid->addWidget(infoRowLabel(label, value->parentWidget()), row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignTop);
}

// Labels draw with WindowText and buttons with ButtonText, so setting both roles serves either
// kind of widget.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

}  // namespace orvelo
