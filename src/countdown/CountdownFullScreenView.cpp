/*
 * Fills its area with the countdown picture and lays a hint over it that fades away after a while.
 * Every show event restarts the cycle: the hint returns at full opacity, a scheduled task waits
 * for kHintShown, and beginHintFade then animates the opacity down to zero. hideHint_ holds the id
 * of the waiting task, so that a new show or the destructor can cancel it.
 */
#include "countdown/CountdownFullScreenView.h"

#include "countdown/CountdownDisplayView.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace orvelo {

namespace {

constexpr int kHintFontSize = 15;
constexpr int kHintPaddingX = 14;
constexpr int kHintPaddingY = 7;
constexpr int kHintAboveBottom = 28;

}  // namespace

// The hint's capsule and text, drawn at the opacity the fade gives it.
class CountdownHint final : public QWidget {
public:
    explicit CountdownHint(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        font_.setPixelSize(kHintFontSize);
        font_.setWeight(QFont::Medium);
        const QFontMetricsF metrics(font_);
        // Rounded up so that fractional text metrics never leave the capsule smaller than its text
        // and padding.
        resize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kHintPaddingX,
               static_cast<int>(std::ceil(metrics.height())) + 2 * kHintPaddingY);
    }

    static QString text() {
        return QStringLiteral("Press Esc to close \u2014 then pick a display in Settings \u2192 Countdown");
    }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        // The end of the fade, at exactly zero, hides the widget; a later opacity above zero
        // brings it back.
        setVisible(opacity > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        QPainterPath capsule;
        const QRectF box = rect();
        // A radius of half the height makes the two ends full semicircles.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        painter.setFont(font_);
        painter.setPen(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    QFont font_;
    double opacity_ = 1;
};

CountdownFullScreenView::CountdownFullScreenView(CountdownEngine& engine, QWidget* parent)
    : QWidget(parent), picture_(new CountdownDisplayView(engine, std::nullopt, this)), hint_(new CountdownHint(this)),
      fade_(new QVariantAnimation(this)) {
    fade_->setDuration(static_cast<int>(kHintFade.count()));
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    fade_->setEndValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, hint_,
            [hint = hint_](const QVariant& value) { hint->setOpacity(value.toDouble()); });
}

CountdownFullScreenView::~CountdownFullScreenView() {
    if (hideHint_) appScheduler().cancel(*hideHint_);
}

QWidget* CountdownFullScreenView::hint() const { return hint_; }

double CountdownFullScreenView::hintOpacity() const { return hint_->opacity(); }

void CountdownFullScreenView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A fade left running from an earlier show would keep lowering the opacity set below.
    fade_->stop();
    showHint_ = true;
    hint_->setOpacity(1);
    placeHint();
    // An older task still waiting would start the fade too early for this show.
    if (hideHint_) appScheduler().cancel(*hideHint_);
    hideHint_ = appScheduler().schedule(kHintShown, [self = QPointer<CountdownFullScreenView>(this)] {
        if (self) self->beginHintFade();
    });
}

void CountdownFullScreenView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture_->setGeometry(rect());
    placeHint();
}

void CountdownFullScreenView::beginHintFade() {
    // The task has fired, so its id is dropped and nobody cancels it later.
    hideHint_.reset();
    showHint_ = false;
    fade_->setStartValue(hint_->opacity());
    fade_->start();
}

void CountdownFullScreenView::placeHint() {
    // Centred across, with its lower edge kHintAboveBottom above the view's: a hint 32 high in a
    // view 1080 high has its top at 1020.
    hint_->move((width() - hint_->width()) / 2, height() - kHintAboveBottom - hint_->height());
    hint_->raise();
}

}  // namespace orvelo
