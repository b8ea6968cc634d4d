/*
 * Stacks a header line, the meter row and an optional volume row into one widget. The meter row
 * receives the state objects and works on its own; the section itself just switches the header's
 * notice on and off.
 */
#include "mainwindow/column/AudioMeterSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "mainwindow/column/AudioMeterRow.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"

namespace orvelo {

namespace {

constexpr int kMeterSectionSpacing = 6;

// Colours the text through the label's own palette, in the role QLabel draws plain text with, so
// other widgets keep theirs.
QLabel* meterCaption(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::caption2);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

AudioMeterSection::AudioMeterSection(AudioMeterState& meters, VideoPlayer& player, AppSettings& settings,
                                     PlaylistViewState& state, QWidget* volumeRow, QWidget* parent)
    : QWidget(parent), meterRow_(new AudioMeterRow(meters, player, settings, state, this)),
      sdiAudioOffNotice_(meterCaption(QStringLiteral("SDI audio off"), toneColor(Tone::orange), this)) {
    setFocusPolicy(Qt::NoFocus);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Audio"), this);
    scaledFont(title, TextStyle::headline);
    header->addWidget(title);
    sdiAudioOffNotice_->setToolTip(QStringLiteral("Turn it on in Settings > Audio."));
    // Hidden until setSdiAudioIsOff(true) is called.
    sdiAudioOffNotice_->setVisible(false);
    header->addWidget(sdiAudioOffNotice_);
    header->addStretch(1);
    header->addWidget(meterCaption(QStringLiteral("16 ch"), toneColor(Tone::secondary), this));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kMeterSectionSpacing);
    stack->addLayout(header);
    // The stretch gives the meters the section's spare height.
    stack->addWidget(meterRow_, 1);
    // Adding the row to this layout makes the section its parent, and so its owner; null leaves
    // the row out.
    if (volumeRow != nullptr) stack->addWidget(volumeRow, 0, Qt::AlignLeft);
}

void AudioMeterSection::setSdiAudioIsOff(bool off) { sdiAudioOffNotice_->setVisible(off); }

// Tests the notice's own hidden flag, since isVisible would also be false while a parent window is
// not shown.
bool AudioMeterSection::sdiAudioNoticeShown() const { return !sdiAudioOffNotice_->isHidden(); }

}  // namespace orvelo
