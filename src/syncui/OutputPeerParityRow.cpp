/*
 * Builds the row once and afterwards only refills it: each observed signal leads to a full redraw,
 * which compares the two machines' outputs and lets the parity rules decide what to show. A redraw
 * also stores the role and peer output it used, and a click on the button works from those stored
 * values. The engine and settings are held by reference and must outlive the row.
 */
#include "syncui/OutputPeerParityRow.h"

#include "settings/AppSettings.h"
#include "settingsui/SettingsForm.h"
#include "sync/SyncEngine.h"
#include "syncui/OutputPeerParityRules.h"
#include "syncui/PeerOutputComparison.h"
#include "syncui/SyncPanelMeasures.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kTextSpacing = 2;

}  // namespace

OutputPeerParityRow::OutputPeerParityRow(SyncEngine& engine, AppSettings& settings, OutputParity::ApplyServices parity,
                                         QWidget* parent)
    : QWidget(parent), engine_(engine), settings_(settings), parity_(std::move(parity)) {
    setObjectName(QStringLiteral("peerParityRow"));
    QHBoxLayout* row = rowLayout(this, kFormRowSpacing);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    peerLine_ = new QLabel(this);
    peerLine_->setObjectName(QStringLiteral("peerParityLine"));
    // The line contains text from the other machine, so it is shown literally; a QLabel would
    // otherwise detect and render markup in it.
    peerLine_->setTextFormat(Qt::PlainText);
    scaledFont(peerLine_, TextStyle::body);
    colourText(*peerLine_, toneColor(Tone::orange));
    differs_ = captionText(QString(), this);
    differs_->setObjectName(QStringLiteral("peerParityDiffers"));
    texts->addWidget(peerLine_, 0, Qt::AlignLeading);
    texts->addWidget(differs_, 0, Qt::AlignLeading);
    row->addLayout(texts);
    row->addStretch(1);
    matchButton_ = new QPushButton(QStringLiteral("Match output settings"), this);
    matchButton_->setObjectName(QStringLiteral("peerParityMatch"));
    connect(matchButton_, &QPushButton::clicked, this, &OutputPeerParityRow::matchOutputSettings);
    row->addWidget(matchButton_, 0, Qt::AlignVCenter);

    const auto follow = [this] { redraw(); };
    // The braced list compiles only while these signals share one pointer type, so a signal with
    // other parameters needs its own connect call.
    for (auto signal : {&SyncEngine::linkStateChanged, &SyncEngine::peerChanged, &SyncEngine::pairingChanged})
        connect(&engine_, signal, this, follow);
    for (SettingBase* setting : localSnapshotSettings(settings_)) connect(setting, &SettingBase::changed, this, follow);
    // No signal may arrive for a while, so the first state is drawn here.
    redraw();
}

// Unpaired, the comparison still runs, with Backup as a filler role; the empty drawnRole_ is what
// makes the face come back hidden.
void OutputPeerParityRow::redraw() {
    const std::optional<SyncPairing>& pairing = engine_.pairing();
    drawnRole_ = pairing ? std::optional(pairing->role) : std::nullopt;
    // Unpaired there is nothing to match from either side.
    const PeerOutputComparison comparison =
        compareWithPeer(engine_, settings_, parity_.outputs, drawnRole_.value_or(SyncRole::backup));
    // Kept so that a click applies what the operator saw, even if the engine's value moves on
    // before the next redraw.
    drawnPeerOutput_ = comparison.peer;
    const PeerParityFace face =
        peerParityFace(drawnRole_, engine_.linkState(), comparison.peer, comparison.differences, comparison.matchable);
    setVisible(face.shown);
    peerLine_->setText(face.peerLine);
    differs_->setText(face.differs);
    matchButton_->setVisible(face.matchButton);
}

void OutputPeerParityRow::matchOutputSettings() {
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    if (drawnRole_) orvelo::matchOutputSettings(engine_, *drawnRole_, drawnPeerOutput_, settings_, parity_);
}

}  // namespace orvelo
