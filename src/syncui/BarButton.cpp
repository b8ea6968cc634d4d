/*
 * Sizes a push button from its label and routes each click through the virtual clickAction(), so a
 * subclass can decide whether the action runs.
 */
#include "syncui/BarButton.h"

#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace orvelo {
namespace {
constexpr int kTextPaddingX = 10;
constexpr int kTextPaddingY = 4;
}  // namespace

BarButton::BarButton(const QString& label, bool prominent, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent), prominent_(prominent), action_(std::move(action)) {
    scaledFont(this, TextStyle::body);
    if (prominent_) {
        QPalette look = palette();
        look.setColor(QPalette::Button, orveloAccent());
        look.setColor(QPalette::ButtonText, Qt::white);
        setPalette(look);
    }
    connect(this, &QPushButton::clicked, this, [this] { clickAction(); });
}

// With a frame of 1, a label 60 wide and 14 high gives 60 + 2 × (10 + 1) = 82 by 14 + 2 × (4 + 1)
// = 24.
QSize BarButton::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + 2 * (kTextPaddingX + frame),
            metrics.height() + 2 * (kTextPaddingY + frame)};
}

void BarButton::clickAction() { runAction(); }

void BarButton::runAction() const {
    // Calling an empty std::function throws, so a button without an action ignores the click.
    if (action_) action_();
}

}  // namespace orvelo
