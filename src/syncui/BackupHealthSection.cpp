/*
 * Keeps a form of link measurements in step with the engine, clock, drift and media objects. The
 * constructor builds the rows once, in the order they appear, then observe() ties five change
 * signals to redraw(), which reads the values afresh and sets visibility, text and colour in one
 * pass. Wording and tones come from the rule functions, so no number is judged here. Between
 * redraws nothing measured is stored apart from what the labels show.
 */
#include "syncui/BackupHealthSection.h"

#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "settingsui/WarningLabel.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/media/SyncMedia.h"
#include "syncui/BackupHealthRules.h"
#include "ui/InterfaceScaling.h"

#include <QFormLayout>
#include <QLabel>

namespace orvelo {

// The role is fixed for the widget's life, since pairing_ is const: another role takes a new
// section. The services are copied, but their reference members still point at the caller's
// objects, which must outlive this widget.
BackupHealthSection::BackupHealthSection(const BackupPageServices& services, SyncPairing pairing, QWidget* parent)
    : QWidget(parent), services_(services), pairing_(std::move(pairing)) {
    form_ = new QFormLayout(this);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setRowWrapPolicy(QFormLayout::WrapLongRows);
    offset_ = valueLabel(QStringLiteral("clockOffset"), QStringLiteral("Clock offset"));
    rtt_ = valueLabel(QStringLiteral("probeRtt"), QStringLiteral("Probe RTT"));
    skew_ = valueLabel(QStringLiteral("clockSkew"), QStringLiteral("Clock skew"));
    drift_ = valueLabel(QStringLiteral("playheadDrift"), QStringLiteral("Playhead drift"));
    diverged_ = new WarningLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                 QStringLiteral("Playing a different clip than the Primary"), this);
    diverged_->setObjectName(QStringLiteral("chainDiverged"));
    diverged_->setTextColor(toneColor(Tone::orange));
    // Added without a caption, so the warning spans both columns; setRowVisible() still finds the
    // row by its widget.
    form_->addRow(diverged_);
    timing_ = valueLabel(QStringLiteral("timing"), QStringLiteral("Timing"));
    timing_->setWordWrap(true);
    media_ = valueLabel(QStringLiteral("mediaCopy"), QStringLiteral("Media"));
    observe();
    redraw();
}

QLabel* BackupHealthSection::valueLabel(const QString& name, const QString& label) {
    auto* value = new QLabel(this);
    value->setObjectName(name);
    // A media file's name ends up in one of these labels, and as plain text a name holding "<b>"
    // is shown literally instead of being read as markup.
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    scaledFont(value, TextStyle::body);
    form_->addRow(label, value);
    return value;
}

// One handler is enough for the five signals because redraw() takes no arguments and reads
// everything again. With this as the context object, the connections end when the section is
// destroyed.
void BackupHealthSection::observe() {
    const auto follow = [this] { redraw(); };
    connect(&services_.engine, &SyncEngine::peerChanged, this, follow);
    connect(&services_.engine, &SyncEngine::linkStateChanged, this, follow);
    connect(&services_.clock, &SyncClock::changed, this, follow);
    connect(&services_.drift, &SyncDrift::changed, this, follow);
    connect(&services_.media, &SyncMedia::progressChanged, this, follow);
}

void BackupHealthSection::redraw() {
    const bool backup = pairing_.role == SyncRole::backup;
    // Visibility is set on the form row, not on the label, so that the caption in the other column
    // goes with the value.
    for (QLabel* row : {offset_, rtt_, skew_, drift_}) form_->setRowVisible(row, backup);
    const SyncDrift& drift = services_.drift;
    form_->setRowVisible(diverged_, backup && drift.chainDiverged());
    if (backup) {
        const SyncClock& clock = services_.clock;
        offset_->setText(clockOffsetText(clock.healthy(), clock.offsetNs()));
        rtt_->setText(probeRttText(clock.rttNs()));
        skew_->setText(clockSkewText(clock.skewPPM()));
        for (QLabel* value : {offset_, rtt_, skew_}) paint(*value, Tone::secondary);
        const TonedText face = playheadDriftFace(drift.beaconAgeSec(), drift.driftFrames());
        drift_->setText(face.text);
        paint(*drift_, face.tone);
    }

    const SyncEngine& engine = services_.engine;
    const TonedText timing = timingFace(timingLabel(
        engine.localOutputKind(), engine.peerOutputKind(), [&engine] { return engine.localGenlock(); },
        engine.peerGenlock()));
    timing_->setText(timing.text);
    paint(*timing_, timing.tone);

    const SyncMedia& media = services_.media;
    // Outside a copy the row is hidden and the label keeps its last text; the next copy replaces
    // that text in the same pass that shows the row.
    form_->setRowVisible(media_, media.isSyncing());
    if (media.isSyncing()) {
        media_->setText(
            mediaCopyText(media.doneFiles(), media.totalFiles(), media.currentFileName(), media.currentFileProgress()));
        paint(*media_, Tone::secondary);
    }
}

// The secondary tone is taken from this widget's own colours, the others from the tone's fixed
// mapping.
void BackupHealthSection::paint(QLabel& label, Tone tone) const {
    colourText(label, tone == Tone::secondary ? secondaryTextColor(*this) : toneColor(tone));
}

}  // namespace orvelo
