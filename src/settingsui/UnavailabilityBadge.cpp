/*
 * Draws the badge and builds the header row that holds it. The label's own painting supplies the
 * text, in the palette colour set at construction, over a capsule painted first in the same orange
 * at lower opacity. badgedHeader() returns pointers to widgets the row owns, so they last as long
 * as the row.
 */
#include "settingsui/UnavailabilityBadge.h"

#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvelo {
namespace {

constexpr int kHorizontalPadding = 6;
constexpr int kVerticalPadding = 2;
constexpr double kFillOpacity = 0.2;
constexpr int kBadgeSpacing = 8;

}  // namespace

UnavailabilityBadge::UnavailabilityBadge(QWidget* parent)
    : QLabel(QStringLiteral("Not available on this device"), parent) {
    setObjectName(QStringLiteral("unavailabilityBadge"));
    scaledFont(this, TextStyle::caption2);
    setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, attentionOrange());
    setPalette(palette);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UnavailabilityBadge::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = attentionOrange();
    fill.setAlphaF(float(kFillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The half-pixel inset keeps the antialiased edge inside the widget. A height of 20 gives a
    // capsule of 19 with radius 9.5, hence fully round ends.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The label opens a painter of its own on this widget, and Qt allows one active painter per
    // device.
    painter.end();
    QLabel::paintEvent(event);
}

QColor attentionOrange() { return QColor(255, 159, 10); }

BadgedHeader badgedHeader(const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kBadgeSpacing);
    auto* titleLabel = new QLabel(title, row);
    scaledFont(titleLabel, TextStyle::headline);
    auto* badge = new UnavailabilityBadge(row);
    badge->hide();
    layout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    layout->addStretch();
    return {row, titleLabel, badge};
}

}  // namespace orvelo
