/*
 * Shows the countdown's look with made-up content and a slider for the time left. A slider move
 * and a settings change both end in rebuild(), which makes a complete new sample from the slider
 * and the current settings and hands it to the picture, so nothing is patched piece by piece. The
 * sample takes its colour and styling from CountdownEngine's own functions. The picture sits in a
 * frame that keeps its shape while the window is resized.
 */
#include "countdown/CountdownPreviewWindowView.h"

#include "countdown/CountdownDisplayView.h"
#include "countdown/CountdownEngine.h"
#include "settings/AppSettings.h"
#include "settings/Setting.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

constexpr double kPictureAspect = 16.0 / 9.0;
constexpr int kCornerRadius = 6;
constexpr int kPadding = 10;
constexpr int kSpacing = 8;
constexpr int kCaptionSize = 10;
constexpr int kSecondsWidth = 34;
// The sample bookmark lies this far before the clip's end.
constexpr std::int64_t kSampleBookmarkLead = 12;

// Holds the picture at 16:9, as large as fits and centred, with rounded corners.
class AspectFrame final : public QWidget {
public:
    // Takes over the content: as its new parent, the frame also deletes it.
    AspectFrame(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
        content_->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Height limits the width only when the frame is wider than 16:9. A frame of 500 by 300
        // gives a picture of 500 by 281, placed 9 pixels down.
        const double fittedWidth = std::min(static_cast<double>(width()), height() * kPictureAspect);
        const QSize fitted(static_cast<int>(fittedWidth), static_cast<int>(fittedWidth / kPictureAspect));
        content_->setGeometry(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
        QPainterPath corners;
        corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitted)), kCornerRadius, kCornerRadius);
        // The mask is in the content's own coordinates and does not follow its size, so it is made
        // again on every resize.
        content_->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }

private:
    QWidget* content_;
};

QLabel* captionLabel(const QString& text, bool monospaced, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
    font.setPixelSize(kCaptionSize);
    label->setFont(font);
    // Named by palette role instead of a fixed colour, so the caption follows a change of palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

CountdownPreviewWindowView::CountdownPreviewWindowView(CountdownEngine& engine, AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings),
      picture_(new CountdownDisplayView(engine, sampleState(kStartSeconds, settings))),
      slider_(new QSlider(Qt::Horizontal, this)), secondsLabel_(captionLabel({}, true, this)) {
    // The range comes first because setValue clamps to it, and a new slider only reaches 99.
    slider_->setRange(0, kMostSeconds);
    slider_->setValue(kStartSeconds);
    secondsLabel_->setFixedWidth(kSecondsWidth);
    secondsLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QHBoxLayout;
    row->addWidget(captionLabel(QStringLiteral("Time left"), false, this));
    row->addWidget(slider_, 1);
    row->addWidget(secondsLabel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    layout->addWidget(new AspectFrame(picture_, this), 1);
    layout->addLayout(row);

    // Connected after the starting value is set, so that setting it does not call rebuild() while
    // the layout is still being made.
    connect(slider_, &QSlider::valueChanged, this, &CountdownPreviewWindowView::rebuild);
    // Any setting may change the look; each announces itself once it holds its new value.
    for (SettingBase* setting : settings.findChildren<SettingBase*>(Qt::FindDirectChildrenOnly))
        connect(setting, &SettingBase::changed, this, &CountdownPreviewWindowView::rebuild);
    // Fills the seconds label, which is empty until now.
    rebuild();
}

CountdownState CountdownPreviewWindowView::sampleState(double previewSeconds, const AppSettings& settings) {
    CountdownState sample;
    sample.hasClip = true;
    sample.isPlaying = true;
    // The text, colour and bookmark work from whole seconds, while remainingExact keeps the
    // fraction: 59.9 counts as 59 here.
    const auto seconds = static_cast<std::int64_t>(std::trunc(previewSeconds));
    sample.remainingSeconds = seconds;
    sample.remainingExact = previewSeconds;
    // A stored format name that is not recognised falls back to hhmmss, so the sample still has a
    // text.
    const CountdownFormat format =
        countdownFormatNamed(settings.countdownFormat.value()).value_or(CountdownFormat::hhmmss);
    sample.formatted = countdownText(format, seconds);
    sample.colorName = CountdownEngine::resolveColor(seconds, settings);
    if (settings.countdownShowClipNames.value()) {
        // Both names end in a marker, so the preview also shows how the symbols look beside the
        // text.
        sample.currentClipName = QStringLiteral("Opening_Sizzle_v3 \u21BB");
        sample.nextClipName = QStringLiteral("Keynote_Walkup \u2192");
    }
    if (settings.countdownShowBookmark.value()) {
        sample.bookmarkName = QStringLiteral("CEO enters");
        // With 30 seconds left the bookmark is 18 away; with 5 left it stays at 0 instead of going
        // to -7.
        sample.bookmarkRemaining = std::max<std::int64_t>(seconds - kSampleBookmarkLead, 0);
        sample.bookmarkFormatted = countdownText(format, *sample.bookmarkRemaining);
    }
    CountdownEngine::applyStyling(sample, settings);
    return sample;
}

void CountdownPreviewWindowView::rebuild() {
    secondsLabel_->setText(QString::number(slider_->value()) + QLatin1Char('s'));
    picture_->setPreviewState(sampleState(slider_->value(), settings_));
}

}  // namespace orvelo
