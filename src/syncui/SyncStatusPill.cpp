/*
 * Paints a small capsule whose text is cached and whose colour is read from the engine at each
 * paint. Changes to the sync setting, the pairing or the link state all lead to one refresh, which
 * rebuilds the label and tooltip, sets the visibility and asks for a new layout and repaint. An
 * empty label means hidden, and both measuring and painting rely on that.
 */
#include "syncui/SyncStatusPill.h"

#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "syncui/SyncStatusPillRules.h"
#include "ui/InterfaceScaling.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace orvelo {
namespace {

constexpr double kDotSide = 8;
constexpr double kGap = 5;
constexpr double kInsetX = 8;
constexpr double kInsetY = 3;
constexpr double kPillFillOpacity = 0.15;

}  // namespace

SyncStatusPill::SyncStatusPill(AppSettings& settings, SyncEngine& engine, QWidget* parent)
    : QWidget(parent), settings_(settings), engine_(engine) {
    setFocusPolicy(Qt::NoFocus);
    // With a fixed policy the layout uses sizeHint as the exact size, so a change of text or font
    // must be followed by updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaledFont(this, TextStyle::caption, FontDesign::monospaced);
    connect(&settings_.syncEnabled, &SettingBase::changed, this, &SyncStatusPill::refresh);
    connect(&engine_, &SyncEngine::pairingChanged, this, &SyncStatusPill::refresh);
    connect(&engine_, &SyncEngine::linkStateChanged, this, &SyncStatusPill::refresh);
    refresh();
}

QColor SyncStatusPill::color() const { return toneColor(syncStatusPillTone(engine_.linkState())); }

void SyncStatusPill::refresh() {
    const std::optional<SyncPairing>& pairing = engine_.pairing();
    const bool shown = syncStatusPillShown(settings_.syncEnabled.value(), pairing);
    // The pairing is dereferenced only when shown is true, so syncStatusPillShown must return
    // false without a pairing.
    label_ = shown ? syncStatusPillLabel(pairing->role, engine_.linkState()) : QString();
    setToolTip(shown ? syncStatusPillHelpText(*pairing, engine_.linkState()) : QString());
    setVisible(shown);
    updateGeometry();
    // Needed besides updateGeometry: a new state can change the colour while the size stays the
    // same.
    update();
}

// A label 60 wide in a font 14 high gives 16 + 8 + 5 + 60 = 89 by 6 + max(8, 14) = 20. Rounding up
// keeps a fractional text width from being cut off.
QSize SyncStatusPill::sizeHint() const {
    if (label_.isEmpty()) return {0, 0};
    const QFontMetricsF metrics(font());
    const double width = 2 * kInsetX + kDotSide + kGap + metrics.horizontalAdvance(label_);
    const double height = 2 * kInsetY + std::max(kDotSide, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void SyncStatusPill::paintEvent(QPaintEvent*) {
    if (label_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = color();
    // A copy, because the dot below needs the same colour at full strength.
    QColor fill = tone;
    fill.setAlphaF(float(kPillFillOpacity));
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height makes the ends full semicircles.
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.setBrush(tone);
    // Centred vertically: in a pill 20 high the dot starts at (20 - 8) / 2 = 6.
    painter.drawEllipse(QRectF(kInsetX, (bounds.height() - kDotSide) / 2, kDotSide, kDotSide));
    // Text is drawn with the pen, which was switched off for the shapes; without this line no
    // label would appear.
    painter.setPen(palette().color(QPalette::WindowText));
    const double textLeft = kInsetX + kDotSide + kGap;
    painter.drawText(QRectF(textLeft, 0, bounds.width() - textLeft, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
}

void SyncStatusPill::changeEvent(QEvent* event) {
    // The interface scale reaches the pill as a new font: measure again.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace orvelo
