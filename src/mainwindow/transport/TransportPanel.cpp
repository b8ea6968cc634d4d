/*
 * Builds the transport's rows once, in the constructor, and from then on only updates them.
 * Changes in the view state, the playlist and the player all lead to refresh, which works out
 * every text, look and visibility again from their current values. Clicks go the other way, into
 * the controllers or the view state, and the widgets follow when the resulting signals arrive. The
 * build methods must all have run before the first refresh, because it uses the widgets they
 * create.
 */
#include "mainwindow/transport/TransportPanel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "mainwindow/ColourOpacity.h"
#include "mainwindow/HoverBrighten.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowOnAir.h"
#include "mainwindow/transport/AutoModeController.h"
#include "mainwindow/transport/AutoModeLabel.h"
#include "mainwindow/transport/ClipNavigator.h"
#include "mainwindow/transport/LoopButton.h"
#include "mainwindow/transport/LoopButtonAction.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/ReadoutBlock.h"
#include "mainwindow/transport/SeekBarPanel.h"
#include "mainwindow/transport/ShuttleController.h"
#include "mainwindow/transport/SpeedIndicatorPill.h"
#include "mainwindow/transport/TransportButtonLook.h"
#include "mainwindow/transport/TransportReadouts.h"
#include "mainwindow/transport/TransportRoundButton.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

namespace orvelo {
namespace {

// The value dims under the pointer to show that it can be clicked.
constexpr double kHoveredTimeOpacity = 0.65;
constexpr int kReadoutRowPadding = 8;
constexpr int kCentreSpacing = 4;

// The values are page indices of centreStack_: buildCentreColumn inserts the pages in this order
// and refreshReadouts selects them by the same numbers.
enum CentrePage { timecodePage, countdownPage, entryPage };

const QString kTimeReadoutHelp = QStringLiteral("Click to cycle: MM:SS \u2194 HH:MM:SS");
const QString kSourceNotResponding = QStringLiteral("SOURCE NOT RESPONDING");
const QString kSourceNotRespondingHelp = QStringLiteral(
    "The clip's file has not answered a read: the output holds its last picture until it answers, or "
    "the clip ends once the read has waited too long. Check that its drive or network share responds.");

QColor primary() { return Qt::white; }
QColor cyan() { return QColor(100, 210, 255); }

QFont readoutFont(const QWidget* widget, TextStyle style, std::optional<FontDesign> design, QFont::Weight weight) {
    return ScaledStyleFont{uiFontScaleValue(widget), style, design, weight}.resolved();
}

// A monospaced font keeps the width steady while the digits run. The text starts empty and is
// filled in by refreshReadouts.
ReadoutBlock::Part valuePart(const QWidget* widget, QColor colour, QColor hoverColour) {
    return {QString(), readoutFont(widget, TextStyle::title, FontDesign::monospaced, QFont::Bold), colour, hoverColour};
}

ReadoutBlock::Part captionPart(const QWidget* widget, const QString& text, QColor colour, QColor hoverColour) {
    return {text, readoutFont(widget, TextStyle::caption2, std::nullopt, QFont::DemiBold), colour, hoverColour};
}

// Elapsed and remaining differ only in caption and colour. They share one tooltip because a press
// on either switches the same display mode.
ReadoutBlock* timeReadout(QWidget* parent, const QString& caption, QColor valueColour) {
    auto* block = new ReadoutBlock(parent);
    const QColor secondary = transport_colors::secondary();
    block->setCaption(captionPart(parent, caption, secondary, secondary));
    block->setValue(valuePart(parent, valueColour, withOpacity(valueColour, kHoveredTimeOpacity)));
    block->setToolTip(kTimeReadoutHelp);
    return block;
}

// The caption over the centre readout names its mode; a frozen picture is never shown as
// playing: while the clip's source leaves the output without frames, the caption says so.
void showStateCaption(ReadoutBlock& label, bool sourceNotResponding, TCCenterMode mode, bool hasBookmarks) {
    if (sourceNotResponding) {
        const QColor red = transport_colors::red();
        // The caption text itself records that the warning is showing, so the red part is built on
        // entering that state and not on each refresh.
        if (label.captionText() != kSourceNotResponding)
            label.setCaption(captionPart(&label, kSourceNotResponding, red, red));
        label.setToolTip(kSourceNotRespondingHelp);
        return;
    }
    // Coming out of the warning, the whole part is replaced to bring back the normal colours; its
    // empty text is filled in by the next statement.
    if (label.captionText() == kSourceNotResponding)
        label.setCaption(captionPart(&label, QString(), transport_colors::secondary(), primary()));
    label.setCaptionText(tcCenterModeLabel(mode));
    // The bookmark step is named only when the clip has bookmarks.
    label.setToolTip(QStringLiteral("Click to cycle the readout: embedded TC \u2192 relative TC") +
                     (hasBookmarks ? QStringLiteral(" \u2192 seconds to next bookmark") : QString()));
}

// A template so that the caller gets its own button type back and can store it in a typed member.
template <typename Button>
Button* transportButton(Button* button, const QString& help) {
    // Clicking a button must not take the keyboard focus away from the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(help);
    hoverBrighten(button, kHoverBrightening);
    return button;
}

// The layout has no parent yet; the widget or layout it is added to takes ownership, so each
// result must be placed somewhere.
QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// The controllers arrive as references that the button connections and refreshButtons go on using,
// so they must outlive the panel.
TransportPanel::TransportPanel(TransportContext context, TransportPanelControllers controllers, QWidget* parent)
    : QWidget(parent), context_(context), controllers_(controllers) {
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(kRowSpacing);
    column->addWidget(buildReadoutsRow());
    seekBar_ = new SeekBarPanel(context_.state, context_.playlist, context_.player, controllers_.scrub, this);
    column->addWidget(seekBar_);
    column->addWidget(buildButtonRow());
    // This row starts empty and is filled by setReviewJogRow. It gets its layout now because that
    // method relies on one being there.
    reviewRow_ = new QWidget(this);
    reviewRow_->setLayout(row(kButtonSpacing));
    column->addWidget(reviewRow_);

    PlaylistViewState& state = context_.state;
    // The braced list needs a single pointer type, so a signal with a different signature has to
    // be connected separately. Any arguments are dropped, as refresh reads the state itself.
    for (auto signal : {&PlaylistViewState::scrubFrameChanged, &PlaylistViewState::isResettingPlaybackChanged,
                        &PlaylistViewState::jklSpeedChanged, &PlaylistViewState::reviewModeChanged,
                        &PlaylistViewState::isEditingTimecodeChanged, &PlaylistViewState::isEditingClipNameChanged,
                        &PlaylistViewState::tcCenterModeChanged, &PlaylistViewState::timeDisplayModeChanged})
        connect(&state, signal, this, &TransportPanel::refresh);
    // One user action may set off several of these signals. Their order does not matter, since
    // each refresh starts again from the current values.
    connect(&context_.playlist, &PlaylistManager::itemsChanged, this, &TransportPanel::refresh);
    connect(&context_.playlist, &PlaylistManager::currentIndexChanged, this, &TransportPanel::refresh);
    connect(&context_.player, &VideoPlayer::playbackStateChanged, this, &TransportPanel::refresh);
    connect(&context_.player, &VideoPlayer::isFileLoadedChanged, this, &TransportPanel::refresh);
    connect(&context_.player, &VideoPlayer::clipInFlightChanged, this, &TransportPanel::refresh);
    // No signal has arrived yet, so this call replaces the initial looks and empty texts with the
    // real state.
    refresh();
}

QWidget* TransportPanel::buildReadoutsRow() {
    auto* readouts = new QWidget(this);
    QHBoxLayout* layout = row(0);
    readouts->setLayout(layout);
    // Replaces the zero margins set by row() with padding above and below.
    layout->setContentsMargins(0, kReadoutRowPadding, 0, kReadoutRowPadding);

    elapsed_ = timeReadout(this, QStringLiteral("TIME ELAPSED"), primary());
    remaining_ = timeReadout(this, QStringLiteral("TIME REMAINING"), transport_colors::orange());
    connect(elapsed_, &ReadoutBlock::pressed, this, &TransportPanel::toggleTimeDisplayMode);
    connect(remaining_, &ReadoutBlock::pressed, this, &TransportPanel::toggleTimeDisplayMode);
    reversePill_ = new SpeedIndicatorPill(true, this);
    forwardPill_ = new SpeedIndicatorPill(false, this);

    QHBoxLayout* left = row(0);
    left->addWidget(elapsed_, 0, Qt::AlignBottom);
    // Equal stretches on both sides keep the pill midway between the time and the centre column.
    left->addStretch(1);
    left->addWidget(reversePill_, 0, Qt::AlignBottom);
    left->addStretch(1);
    QHBoxLayout* right = row(0);
    right->addStretch(1);
    right->addWidget(forwardPill_, 0, Qt::AlignBottom);
    right->addStretch(1);
    right->addWidget(remaining_, 0, Qt::AlignBottom);

    // Both sides get the same stretch factor and the centre gets none, so the centre column stays
    // in the middle as the panel widens.
    layout->addLayout(left, 1);
    layout->addWidget(buildCentreColumn(), 0, Qt::AlignBottom);
    layout->addLayout(right, 1);
    return readouts;
}

QWidget* TransportPanel::buildCentreColumn() {
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCentreSpacing);

    modeLabel_ = new ReadoutBlock(centre);
    modeLabel_->setCaption(captionPart(this, QString(), transport_colors::secondary(), primary()));
    // The current item is looked up at the moment of the click, not when the connection is made.
    connect(modeLabel_, &ReadoutBlock::pressed, this,
            [this] { cycleTCCenterMode(context_.state, context_.playlist.currentItem()); });

    timecode_ = new ReadoutBlock(centre);
    timecode_->setValue(valuePart(this, transport_colors::blue(), cyan()));
    timecode_->setCursor(Qt::IBeamCursor);
    // One click emits false, a second in quick succession emits true. The panel does not open the
    // entry itself; the page changes once the view state reports that the timecode is being
    // edited.
    connect(timecode_, &ReadoutBlock::pressed, this,
            [this](int clickCount) { emit timecodeEditRequested(clickCount > 1); });

    countdown_ = new ReadoutBlock(centre);
    const QColor green = transport_colors::green();
    countdown_->setValue(valuePart(this, green, green));
    // The countdown takes no mouse input, so a click on it cannot ask for a timecode edit; its
    // hover colour therefore equals its normal one.
    countdown_->setAttribute(Qt::WA_TransparentForMouseEvents);

    entryPage_ = new QWidget(centre);
    // setTimecodeEntryWidget puts the editor into this layout later; until then the page is blank.
    entryPage_->setLayout(row(0));
    centreStack_ = new QStackedWidget(centre);
    centreStack_->setFocusPolicy(Qt::NoFocus);
    centreStack_->insertWidget(timecodePage, timecode_);
    centreStack_->insertWidget(countdownPage, countdown_);
    centreStack_->insertWidget(entryPage, entryPage_);

    layout->addWidget(modeLabel_, 0, Qt::AlignHCenter);
    layout->addWidget(centreStack_, 0, Qt::AlignHCenter);
    return centre;
}

QWidget* TransportPanel::buildButtonRow() {
    auto* buttons = new QWidget(this);
    QHBoxLayout* layout = row(kButtonSpacing);
    buttons->setLayout(layout);
    const PlaylistViewState& state = context_.state;

    loop_ = transportButton(new LoopButton(this), QStringLiteral("Toggle loop mode"));
    // The false passed here is provisional: the refresh at the end of the constructor sets the
    // actual look.
    previous_ = transportButton(new TransportRoundButton(previousButtonLook(false), this),
                                QStringLiteral("Restart clip \u00B7 click again at start to go to previous clip"));
    rewind_ =
        transportButton(new TransportRoundButton(reverseShuttleButtonLook(state.jklSpeed()), this),
                        QStringLiteral("Rewind (J): cycles -2\u00D7 / -4\u00D7 / -8\u00D7 / -16\u00D7 / -32\u00D7"));
    playPause_ = transportButton(new TransportRoundButton(playPauseButtonLook(false), this),
                                 QStringLiteral("Play/Pause (Space or K) \u00B7 \u2190/\u2192 frame step \u00B7 J/L "
                                                "shuttle (up to \u00B132\u00D7) \u00B7 Q/E start/end"));
    // While TransportKeyRouter handles Space it claims the key before shortcuts are matched, so
    // one press does not toggle twice.
    playPause_->setShortcut(QKeySequence(Qt::Key_Space));
    fastForward_ =
        transportButton(new TransportRoundButton(forwardShuttleButtonLook(state.jklSpeed()), this),
                        QStringLiteral("Fast forward (L): cycles 2\u00D7 / 4\u00D7 / 8\u00D7 / 16\u00D7 / 32\u00D7"));
    next_ = transportButton(new TransportRoundButton(nextButtonLook(false), this), QStringLiteral("Next clip"));
    auto_ = transportButton(new AutoModeLabel(this),
                            QStringLiteral("Auto mode: off \u2192 play next clip \u2192 play first clip (of the folder "
                                           "for clips inside one, of the playlist otherwise)"));

    // Loop goes through a free function that needs the playlist and the project; the other buttons
    // call their controllers directly.
    connect(loop_, &QAbstractButton::clicked, this,
            [this] { toggleLoopFromButton(context_.playlist, context_.project); });
    connect(previous_, &QAbstractButton::clicked, &controllers_.navigator, &ClipNavigator::handlePreviousButton);
    connect(rewind_, &QAbstractButton::clicked, &controllers_.shuttle, &ShuttleController::pressJ);
    connect(playPause_, &QAbstractButton::clicked, &controllers_.playPause, &PlayPauseController::togglePlayPause);
    connect(fastForward_, &QAbstractButton::clicked, &controllers_.shuttle, &ShuttleController::pressL);
    connect(next_, &QAbstractButton::clicked, &controllers_.navigator, &ClipNavigator::goToNextClip);
    connect(auto_, &QAbstractButton::clicked, &controllers_.autoMode, &AutoModeController::cycleAutoMode);

    // Each side grows as wide as it can with its content centred, so play/pause stays in the middle.
    QHBoxLayout* left = row(kButtonSpacing);
    left->addWidget(loop_);
    // The stretch sends the loop button to the outer edge and holds previous and rewind against
    // play/pause; the right side mirrors this.
    left->addStretch(1);
    left->addWidget(previous_);
    left->addWidget(rewind_);
    QHBoxLayout* right = row(kButtonSpacing);
    right->addWidget(fastForward_);
    right->addWidget(next_);
    right->addStretch(1);
    right->addWidget(auto_);
    layout->addLayout(left, 1);
    layout->addWidget(playPause_, 0, Qt::AlignVCenter);
    layout->addLayout(right, 1);
    return buttons;
}

// The panel takes over the entry through its layout and disposes of the one before it, so a caller
// must not pass the widget that is already in place. Null just empties the page.
void TransportPanel::setTimecodeEntryWidget(QWidget* entry) {
    QLayout* layout = entryPage_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleted later rather than at once, since the old widget may still be in the middle of
        // handling an event. Deleting the layout item does not delete its widget.
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    if (entry != nullptr) layout->addWidget(entry);
    refresh();
}

// Replaces the jog row under the same ownership rules as the timecode entry. Setting it does not
// show it: the row's visibility follows review mode alone.
void TransportPanel::setReviewJogRow(QWidget* jogRow) {
    QLayout* layout = reviewRow_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    if (jogRow != nullptr) layout->addWidget(jogRow);
    refresh();
}

void TransportPanel::toggleTimeDisplayMode() {
    // Only the state is written; its timeDisplayModeChanged signal brings the new texts through
    // refresh.
    context_.state.setTimeDisplayMode(toggledTimeDisplayMode(context_.state.timeDisplayMode()));
}

void TransportPanel::refresh() {
    refreshReadouts();
    refreshButtons();
    reviewRow_->setVisible(context_.state.reviewMode());
}

void TransportPanel::refreshReadouts() {
    const PlaylistViewState& state = context_.state;
    // The figures of the clip on air, also while the current row is still being cued.
    const std::optional<PlaylistItem> current = rowOnAir(context_.playlist, context_.player);
    // All the readouts below draw on this one source, so they describe the same clip and state.
    const ReadoutSource source = readoutSource(state, current);
    elapsed_->setValueText(displayElapsedText(source));
    remaining_->setValueText(displayRemainingText(source));

    showStateCaption(*modeLabel_, context_.player.playbackState().sourceNotResponding, source.centerMode,
                     current && !current->bookmarks.isEmpty());
    // Editing comes before the bookmark countdown, and that before the timecode. Only the page
    // about to be shown gets new text, so an edit is not disturbed by running time.
    if (state.isEditingTimecode()) {
        centreStack_->setCurrentIndex(entryPage);
    } else if (source.centerMode == TCCenterMode::nextBookmark) {
        countdown_->setValueText(nextBookmarkCountdownText(source));
        centreStack_->setCurrentIndex(countdownPage);
    } else {
        // During a playback reset the timecode is pinned to second 0 instead of following the
        // display time.
        const double seconds = state.isResettingPlayback() ? 0 : displayTime(source);
        timecode_->setValueText(timeToPlaybackTimecode(seconds, source));
        centreStack_->setCurrentIndex(timecodePage);
    }

    const std::optional<QString> shuttle = shuttleIndicatorLabel(state.jklSpeed());
    reversePill_->setLabel(shuttle.value_or(QString()));
    forwardPill_->setLabel(shuttle.value_or(QString()));
    // Both pills carry the same label and the sign of the speed picks one: -4 shows the reverse
    // pill, 4 the forward pill, 0 or 1 neither.
    reversePill_->setVisible(shuttle && state.jklSpeed() < 0);
    forwardPill_->setVisible(shuttle && state.jklSpeed() >= 2);
}

void TransportPanel::refreshButtons() {
    const PlaylistViewState& state = context_.state;
    const PlaylistManager& playlist = context_.playlist;
    const VideoPlayer& player = context_.player;
    // The buttons follow the playlist's current row, whereas the readouts follow the clip on air;
    // the two can differ while a row is being cued.
    const std::optional<PlaylistItem> current = playlist.currentItem();
    const bool hasRow = current.has_value();
    const bool hasPrevious = playlist.previousClipIndex(playlist.currentIndex()).has_value();
    const bool hasNext = playlist.nextClipIndex(playlist.currentIndex()).has_value();
    const PlaybackState& published = player.playbackState();

    loop_->setEnabled(hasRow);
    // The hasRow test also guards the access to current, which is empty when there is no current
    // row.
    loop_->setLooping(hasRow && current->isLooping);
    previous_->setEnabled(hasPrevious);
    previous_->setLook(previousButtonLook(hasPrevious));
    rewind_->setEnabled(hasRow);
    rewind_->setLook(reverseShuttleButtonLook(state.jklSpeed()));
    // Disabling the button while a name or timecode is typed also disables its Space shortcut, so
    // a space can reach the text field.
    playPause_->setEnabled((player.canPlay() || player.canPause()) && !state.isEditingClipName() &&
                           !state.isEditingTimecode());
    // A paused clip can still be flagged as playing, so both flags are needed to show the pause
    // symbol only while the picture runs.
    playPause_->setLook(playPauseButtonLook(published.isPlaying && !published.isPaused));
    fastForward_->setEnabled(hasRow);
    fastForward_->setLook(forwardShuttleButtonLook(state.jklSpeed()));
    next_->setEnabled(hasNext);
    next_->setLook(nextButtonLook(hasNext));
    auto_->setEnabled(hasRow);
    // The active flag comes from the controller, the play-first choice from the current row.
    auto_->setAutoState(controllers_.autoMode.autoModeActive(), hasRow && current->autoplayFirst);
}

// Paints the half-transparent backing; the child widgets are drawn on top of it afterwards.
// Without a pen the rounded box has no outline.
void TransportPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(orveloSurface(), 0.5));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

}  // namespace orvelo
