/*
 * Shows the receiver's timecode in large digits on black, with a status dot and a line of text
 * below. Each stateChanged from the receiver leads to refresh, which reads the whole state anew
 * and hands it to the digits, the dot and the label. The two small widgets repaint only when their
 * value differs, and the digits work out their font size while painting.
 */
#include "remote/LTCMonitorView.h"

#include "remote/LTCReceiver.h"
#include "ui/InterfaceScaling.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelo {

// The timecode, drawn as large as its room allows on one line.
class LTCMonitorDigits final : public QWidget {
public:
    explicit LTCMonitorDigits(QWidget* parent) : QWidget(parent) {
        // The digits take whatever room the layout gives them; the text adapts to the widget and
        // not the other way round.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(1, 1);
    }

    // Unchanged values cause no repaint, as refresh runs on every state change, whichever part of
    // the state it concerns.
    void display(const QString& text, double opacity) {
        if (text == text_ && opacity == opacity_) return;
        text_ = text;
        opacity_ = opacity;
        update();
    }
    const QString& text() const { return text_; }
    double opacity() const { return opacity_; }

    // Starts at the full size and only ever shrinks, down to the smallest scale allowed.
    QFont fittedFont() const {
        QFont font = systemFont(LTCMonitorView::kDigitsPointSize, QFont::DemiBold, FontDesign::monospaced);
        const double largest = font.pointSizeF();
        const double smallest = largest * LTCMonitorView::kDigitsMinimumScale;
        // Text does not scale exactly with its size (hinting), so the fit is measured again
        // at the size chosen and tightened where it still overflows.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const QFontMetricsF metrics(font);
            // The tighter of width and height decides. Text 400 wide in a widget 300 wide gives
            // 0.75, so a 40-point font is tried at 30 next. The floor of 1.0 avoids dividing by
            // zero when the text is empty.
            const double fit = std::min(width() / std::max(metrics.horizontalAdvance(text_), 1.0),
                                        height() / std::max(metrics.height(), 1.0));
            // At the smallest size the search ends even if the text still overflows.
            if (fit >= 1.0 || font.pointSizeF() <= smallest) break;
            font.setPointSizeF(std::clamp(font.pointSizeF() * fit, smallest, largest));
        }
        return font;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Fitted on each paint, so a resize needs no handling of its own.
        painter.setFont(fittedFont());
        QColor white(Qt::white);
        white.setAlphaF(float(opacity_));
        painter.setPen(white);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    double opacity_ = 1.0;
};

// The 7-point status dot.
class LTCMonitorDot final : public QWidget {
public:
    static constexpr int kDiameter = 7;

    explicit LTCMonitorDot(QWidget* parent) : QWidget(parent) { setFixedSize(kDiameter, kDiameter); }

    // The first call comes from refresh in the view's constructor; until then the colour is
    // invalid.
    void setColor(const QColor& color) {
        if (color == color_) return;
        color_ = color;
        update();
    }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
    }

private:
    QColor color_;
};

namespace {

constexpr int kColumnSpacing = 4;
constexpr int kDigitsSideMargin = 16;
constexpr int kStatusSpacing = 6;
constexpr int kStatusBottomMargin = 8;
// The dark appearance's system green, and its secondary text: the window is always black,
// whatever the application's palette.
const QColor kReceivingGreen(48, 209, 88);
// White at 140 of 255, about 55 percent; it also colours the dot while nothing is received.
const QColor kSecondary(255, 255, 255, 140);

}  // namespace

// Keeps a reference to the receiver, which must therefore outlive the view's use of it.
LTCMonitorView::LTCMonitorView(const LTCReceiver& receiver, QWidget* parent)
    : QWidget(parent), receiver_(receiver), digits_(new LTCMonitorDigits(this)), dot_(new LTCMonitorDot(this)),
      status_(new QLabel(this)) {
    // A child widget does not paint its palette's window colour unless this is set, and the black
    // would be missing.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    scaledFont(status_, TextStyle::caption);
    QPalette secondary = status_->palette();
    secondary.setColor(QPalette::WindowText, kSecondary);
    status_->setPalette(secondary);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(kStatusSpacing);
    // This stretch and the one at the end keep the dot and its text centred together as the text
    // changes length.
    statusRow->addStretch();
    statusRow->addWidget(dot_, 0, Qt::AlignVCenter);
    statusRow->addWidget(status_, 0, Qt::AlignVCenter);
    statusRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kStatusBottomMargin);
    column->setSpacing(kColumnSpacing);
    auto* digitsRow = new QHBoxLayout;
    digitsRow->setContentsMargins(kDigitsSideMargin, 0, kDigitsSideMargin, 0);
    digitsRow->addWidget(digits_);
    // The digits' row alone has a stretch factor, so spare height goes to it and the status row
    // stays at the bottom.
    column->addLayout(digitsRow, 1);
    column->addLayout(statusRow);

    connect(&receiver_, &LTCReceiver::stateChanged, this, &LTCMonitorView::refresh);
    // The signal reports later changes only, so the present state is fetched here once.
    refresh();
}

// Reads everything from the receiver and keeps no copy of its state, so it can be called at any
// time and as often as wanted.
void LTCMonitorView::refresh() {
    const bool receiving = receiver_.isReceiving();
    digits_->display(receiver_.timecodeText(), receiving ? 1.0 : kDimmedOpacity);
    dot_->setColor(receiving ? kReceivingGreen : kSecondary);
    // The rate and its separator appear only while receiving and when there is a rate; otherwise
    // the status text stands alone.
    const bool withRate = receiving && !receiver_.rateText().isEmpty();
    status_->setText(withRate ? receiver_.statusText() + QStringLiteral(" · ") + receiver_.rateText()
                              : receiver_.statusText());
}

QString LTCMonitorView::digitsText() const { return digits_->text(); }
double LTCMonitorView::digitsOpacity() const { return digits_->opacity(); }
// Computed afresh for the present size and text, the same way painting does it.
QFont LTCMonitorView::digitsFont() const { return digits_->fittedFont(); }
// In the view's own coordinates, since the view is the digits' parent.
QRect LTCMonitorView::digitsRect() const { return digits_->geometry(); }
QColor LTCMonitorView::dotColor() const { return dot_->color(); }
QString LTCMonitorView::statusLine() const { return status_->text(); }

}  // namespace orvelo
