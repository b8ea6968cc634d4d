/*
 * Shows a level setting as text and as a slider position, and writes slider moves back to the
 * setting. A move runs moved, which rounds and stores the level; the setting's changed signal runs
 * redraw, which sets both text and slider. redraw blocks the slider's signals, so the round ends
 * there.
 */
#include "settingsui/TimecodeLevelRow.h"

#include "settings/Setting.h"
#include "settingsui/TimecodeSettingsRules.h"
#include "ui/InterfaceScaling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace orvelo {
namespace {

constexpr int kLineSpacing = 2;

QLabel* endLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::caption2);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

TimecodeLevelRow::TimecodeLevelRow(const QString& label, Setting<double>& level, QWidget* parent)
    : QWidget(parent), level_(level) {
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(kLineSpacing);

    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(label, this));
    heading->addStretch();
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("levelValue"));
    scaledFont(value_, TextStyle::body, FontDesign::monospaced);
    value_->setForegroundRole(QPalette::PlaceholderText);
    heading->addWidget(value_);
    lines->addLayout(heading);

    auto* track = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("levelSlider"));
    // The label above names it; the slider shows no title of its own.
    slider_->setAccessibleName(label);
    // With ends of -30 and 0 dB the positions run from -300 to 0. The casts drop a fraction before
    // multiplying, so the limits must be whole decibels to be met exactly.
    slider_->setRange(int(kMinLtcLevelDB) * kSliderStepsPerDB, int(kMaxLtcLevelDB) * kSliderStepsPerDB);
    // Keys move whole decibels; a smaller step would round back to where it was.
    slider_->setSingleStep(kSliderStepsPerDB);
    // A page step is 30 positions, which is 3 dB.
    slider_->setPageStep(3 * kSliderStepsPerDB);
    track->addWidget(endLabel(QStringLiteral("-30"), this));
    track->addWidget(slider_, 1);
    track->addWidget(endLabel(QStringLiteral("0"), this));
    lines->addLayout(track);

    connect(slider_, &QSlider::valueChanged, this, &TimecodeLevelRow::moved);
    connect(&level_, &SettingBase::changed, this, &TimecodeLevelRow::redraw);
    redraw();
}

void TimecodeLevelRow::moved(int position) {
    // Position -64 is -6.4 dB and rounds to -6. If -6 is stored already, redraw puts the slider
    // back at -60. The cast to double matters, since integer division would cut the tenths off
    // before rounding.
    const double rounded = roundedLevel(double(position) / kSliderStepsPerDB);
    // Within the same decibel nothing is stored again; the slider snaps back to it.
    if (rounded != level_.value())
        level_.set(rounded);
    else
        redraw();
}

void TimecodeLevelRow::redraw() {
    const double level = level_.value();
    value_->setText(levelText(level));
    // Without the block, showing a stored -6.4 dB would move the slider to -60, and moved would
    // then overwrite the setting with -6.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(int(std::lround(roundedLevel(level) * kSliderStepsPerDB)));
}

}  // namespace orvelo
