/*
 * Builds the seek bar block and keeps it current through one method, refresh(), which rereads the
 * playlist, the view state and the player and pushes the results into the child widgets. The
 * signals connected in the constructor lead there, as does setTrimHooks(). Input runs the other
 * way: the scrub bar writes the playhead into the view state and reports its drags to the scrub
 * controller, while the trim buttons call hooks held by the panel. Two rows are in play, the one
 * on air for the bar and the counter and the current one for trimming, and they can differ.
 */
#include "mainwindow/transport/SeekBarPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowOnAir.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/PlayheadOverlay.h"
#include "mainwindow/transport/ScrubBar.h"
#include "mainwindow/transport/ScrubController.h"
#include "mainwindow/transport/TransportButtonLook.h"
#include "mainwindow/transport/TransportReadouts.h"
#include "mainwindow/transport/TrimButtonRow.h"
#include "mainwindow/transport/TrimMath.h"
#include "model/Playhead.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "ui/InterfaceScaling.h"

namespace orvelo {
namespace {

// The colour is a copy, so its alpha can be changed here. Starting from the label's own palette
// keeps its other colour roles.
void setLabelColour(QLabel& label, QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

}  // namespace

SeekBarPanel::SeekBarPanel(PlaylistViewState& state, const PlaylistManager& playlist, VideoPlayer& player,
                           ScrubController& scrub, QWidget* parent)
    : QWidget(parent), state_(state), playlist_(playlist), player_(player), scrub_(scrub) {
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(buildTrackStack());
    column->addWidget(buildTrimRow());

    // refresh() rereads everything, so it does not matter which of these signals comes first or
    // how many arrive for one change.
    connect(&state_, &PlaylistViewState::scrubFrameChanged, this, &SeekBarPanel::refresh);
    connect(&state_, &PlaylistViewState::isScrubbingChanged, this, &SeekBarPanel::refresh);
    connect(&state_, &PlaylistViewState::tcCenterModeChanged, this, &SeekBarPanel::refresh);
    connect(&playlist_, &PlaylistManager::itemsChanged, this, &SeekBarPanel::refresh);
    connect(&playlist_, &PlaylistManager::currentIndexChanged, this, &SeekBarPanel::refresh);
    connect(&player_, &VideoPlayer::playbackStateChanged, this, &SeekBarPanel::refresh);
    connect(&player_, &VideoPlayer::clipInFlightChanged, this, &SeekBarPanel::refresh);
    // The signals only report later changes, so the starting state is pulled here. Both build
    // calls must have run, because refresh() uses the child widgets without checking them.
    refresh();
}

QWidget* SeekBarPanel::buildTrackStack() {
    auto* track = new QWidget(this);
    auto* stack = new QStackedLayout(track);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    scrubBar_ = new ScrubBar(track);
    // The lambda holds the player itself, not the panel, and asks for the live frame at each call
    // instead of the published state. The player must therefore outlive the overlay.
    overlay_ = new PlayheadOverlay([&player = player_] { return player.currentFrameNumberLive(); }, track);
    stack->addWidget(scrubBar_);
    stack->addWidget(overlay_);
    // StackAll keeps both widgets visible and puts the current one on top, so this line is what
    // lays the overlay over the bar.
    stack->setCurrentWidget(overlay_);
    track->setFixedHeight(ScrubBar::kHitHeight);

    // An edited frame goes to the state first; the state's scrubFrameChanged then brings it back
    // to the bar and the counter through refresh().
    connect(scrubBar_, &ScrubBar::frameEdited, &state_, &PlaylistViewState::setScrubFrame);
    scrubBar_->onScrubBegan = [this] { scrub_.scrubBegan(); };
    scrubBar_->onScrubChanged = [this](double frame) { scrub_.scrubChanged(frame); };
    scrubBar_->onScrubEnded = [this](double frame) { scrub_.scrubEnded(frame); };
    return track;
}

// The pointer to member lets the buttons share one check, and hooks_ is read at the call, so hooks
// replaced later take effect without rebuilding the buttons.
void SeekBarPanel::runHook(std::function<void()> SeekBarTrimHooks::*hook) const {
    if (hooks_.*hook) (hooks_.*hook)();
}

QWidget* SeekBarPanel::buildTrimRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    // The hooks arrive after the buttons are built, so the buttons ask for them at click time.
    trimButtons_ =
        new TrimButtonRow(TrimButtonHooks{
                              .setInAtPlayhead = [this] { runHook(&SeekBarTrimHooks::setInAtPlayhead); },
                              .setOutAtPlayhead = [this] { runHook(&SeekBarTrimHooks::setOutAtPlayhead); },
                              .clearTrim = [this] { runHook(&SeekBarTrimHooks::clearTrim); },
                              .toggleStartInBlack = [this] { runHook(&SeekBarTrimHooks::toggleStartInBlack); },
                          },
                          row);
    layout->addWidget(trimButtons_, 1);

    trimSummary_ = new QLabel(row);
    scaledFont(trimSummary_, TextStyle::caption2, FontDesign::monospaced);
    setLabelColour(*trimSummary_, transport_colors::orange(), 0.85);
    layout->addWidget(trimSummary_);

    // The counter's share of the row has the same stretch factor as the trim buttons, with the
    // summary between them; the inner stretch pushes the counter to the right edge.
    auto* counter = new QHBoxLayout;
    counter->addStretch(1);
    frameCounter_ = new QLabel(row);
    scaledFont(frameCounter_, TextStyle::caption2, FontDesign::monospaced);
    setLabelColour(*frameCounter_, transport_colors::secondary(), 0.7);
    counter->addWidget(frameCounter_);
    layout->addLayout(counter, 1);
    return row;
}

void SeekBarPanel::setTrimHooks(SeekBarTrimHooks hooks) {
    hooks_ = std::move(hooks);
    // The summary's text and visibility depend on a hook, so they are worked out again.
    refresh();
}

void SeekBarPanel::refresh() {
    // The bar and its counter measure the clip on air, whose frame the playhead is; the trim
    // buttons edit the current row.
    const std::optional<PlaylistItem> row = rowOnAir(playlist_, player_);
    const std::optional<PlaylistItem> current = playlist_.currentItem();
    const std::int64_t total = row ? row->fileInfo.totalFrames : 0;
    // The last frame index: 250 frames give 249, while an empty clip or no row gives 0 rather than
    // -1.
    const double maxFrame = double(std::max<std::int64_t>(total - 1, 0));
    const std::optional<double> in = row && row->inFrame ? std::optional<double>(double(*row->inFrame)) : std::nullopt;
    const std::optional<double> out = trimOutMarkerFrame(row);
    std::vector<double> bookmarks;
    if (row)
        for (const TimecodeBookmark& bookmark : row->bookmarks) bookmarks.push_back(double(bookmark.frame));

    const PlaybackState& published = player_.playbackState();
    // One flag drives both layers, so that the bar leaves the playhead out just when the overlay
    // is active. Pausing or starting a drag hands it back to the bar.
    const bool hidePlayhead = published.isPlaying && !published.isPaused && !state_.isScrubbing();
    scrubBar_->setMarks(maxFrame, in, out, std::move(bookmarks));
    scrubBar_->setFrame(state_.scrubFrame());
    scrubBar_->setHidePlayhead(hidePlayhead);
    overlay_->setMarks(maxFrame, in, out);
    overlay_->setActive(hidePlayhead);

    // Taken from the current row, not the one on air, so that the summary describes the row the
    // buttons edit.
    const bool trimmed = current && (current->inFrame || current->outFrame);
    trimButtons_->showRow(current);
    trimSummary_->setVisible(trimmed && hooks_.trimRangeSummary);
    // The hook is called only for a row with IN or OUT; otherwise the old text is cleared.
    trimSummary_->setText(trimmed && hooks_.trimRangeSummary ? hooks_.trimRangeSummary(*current) : QString());
    frameCounter_->setVisible(row.has_value());
    frameCounter_->setText(row ? Playhead::counterText(roundedPlayhead(state_.scrubFrame()), total) : QString());
}

}  // namespace orvelo
