/*
 * Makes a button out of child widgets instead of drawing one: dot, title and attention text sit in
 * a row and let mouse events fall through, so the button handles every click itself. The owner
 * sets the parts' texts and colours through the accessors. As the parts get no tooltip events
 * either, event() works out when the pointer is over the attention text.
 */
#include "syncui/BannerTitleButton.h"

#include "settingsui/StatusDot.h"
#include "settingsui/UnavailabilityBadge.h"
#include "syncui/SyncPanelMeasures.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace orvelo {
namespace {
constexpr int kDotDiameter = 10;
}  // namespace

BannerTitleButton::BannerTitleButton(QWidget* parent)
    : QAbstractButton(parent), dot_(new StatusDot(this)), title_(new QLabel(this)), attention_(new QLabel(this)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Open Settings → Backup"));
    dot_->setDiameter(kDotDiameter);
    scaledFont(title_, TextStyle::headline, FontDesign::monospaced);
    scaledFont(attention_, TextStyle::caption);
    // Inside a button a label's text takes the button-text role.
    QPalette orange = attention_->palette();
    orange.setColor(QPalette::WindowText, attentionOrange());
    orange.setColor(QPalette::ButtonText, attentionOrange());
    attention_->setPalette(orange);
    for (QWidget* part :
         {static_cast<QWidget*>(dot_), static_cast<QWidget*>(title_), static_cast<QWidget*>(attention_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kBannerSpacing);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addWidget(attention_, 0, Qt::AlignVCenter);
}

bool BannerTitleButton::event(QEvent* event) {
    // Over the attention text the tooltip lists what needs attention; elsewhere it is the
    // button's own.
    if (event->type() == QEvent::ToolTip && attention_->isVisible()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Both sides are in the button's coordinates, so they compare directly.
        if (attention_->geometry().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), attention_->toolTip(), this);
            // Marks the event as handled, so the base class does not replace this tooltip with the
            // button's own.
            return true;
        }
    }
    return QAbstractButton::event(event);
}

// QAbstractButton leaves painting pure virtual; the children already draw the whole face.
void BannerTitleButton::paintEvent(QPaintEvent*) {}

}  // namespace orvelo
