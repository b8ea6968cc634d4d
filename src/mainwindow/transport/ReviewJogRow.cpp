/*
 * Builds the back and forward buttons from two tables and wires each click to the jump controller
 * with that button's offset. The review mode, the current index and the playlist's items all feed
 * one refresh, which sets visibility and enabling from the state as it is then, so the order of
 * the signals does not matter.
 */
#include "mainwindow/transport/ReviewJogRow.h"

#include <QHBoxLayout>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/JumpButton.h"
#include "mainwindow/transport/JumpController.h"
#include "mainwindow/transport/JumpMath.h"
#include "model/PlaylistManager.h"

namespace orvelo {
namespace {

constexpr int kJogSpacing = 8;
constexpr int kGapBetweenHalves = 24;
constexpr int kJogButtonMinimumWidth = 44;
constexpr int kHorizontalPadding = 16;

}  // namespace

ReviewJogRow::ReviewJogRow(PlaylistViewState& state, PlaylistManager& playlist, JumpController& jumps, QWidget* parent)
    : QWidget(parent), state_(state), playlist_(playlist) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    layout->setSpacing(kJogSpacing);
    const auto addButtons = [&](const auto& jogs) {
        for (const OffsetJump& jog : jogs) {
            auto* button =
                new JumpButton(QString::fromUtf8(jog.label), kJogButtonMinimumWidth, offsetJumpHelp(jog.seconds), this);
            // The offset is copied into the handler, as jog is only a reference inside the loop;
            // the controller is held by reference and must outlive the button's clicks.
            connect(button, &JumpButton::clicked, this,
                    [&jumps, seconds = jog.seconds] { jumps.jumpByOffset(seconds); });
            layout->addWidget(button);
            buttons_.push_back(button);
        }
    };
    // Equal stretches at both ends keep the two groups centred in a wide row.
    layout->addStretch(1);
    addButtons(kReviewJogBack);
    layout->addSpacing(kGapBetweenHalves);
    addButtons(kReviewJogForward);
    layout->addStretch(1);
    connect(&state_, &PlaylistViewState::reviewModeChanged, this, &ReviewJogRow::refresh);
    connect(&playlist_, &PlaylistManager::currentIndexChanged, this, &ReviewJogRow::refresh);
    connect(&playlist_, &PlaylistManager::itemsChanged, this, &ReviewJogRow::refresh);
    refresh();
}

void ReviewJogRow::refresh() {
    // A row not placed yet is only hidden: showing it would open it as a window of its own.
    if (parentWidget() || !state_.reviewMode()) setVisible(state_.reviewMode());
    const bool hasClip = playlist_.currentItem().has_value();
    for (JumpButton* button : buttons_) button->setEnabled(hasClip);
}

}  // namespace orvelo
