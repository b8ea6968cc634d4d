#pragma once

// The main window's shared view state: the fields that the transport, the playlist column
// and the window's integration all read and write. It holds no behaviour beyond storing
// values and saying when one changed; controllers own the rules, widgets bind to the
// signals. Main thread only. Setters emit only when the value changes.
//
// Four fields are user defaults, read at construction and written back on change:
// "appSettings.reviewMode", "appSettings.playlistSidebarWidth", "ui.clipInfoCollapsed" and
// "ui.tcCenterMode". Review mode also follows writes of its key by others (the Tools menu,
// the paired machine's settings), so the window and the engine see the toggle at once.

#include "mainwindow/TCCenterMode.h"
#include "remote/TriggerTCEditTarget.h"
#include "web/WebPageEditTarget.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace orvelo {

class UserDefaults;

class PlaylistViewState final : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultSidebarWidth = 420.0;
    static constexpr double kInitialClipInfoPanelWidth = 600.0;

    explicit PlaylistViewState(UserDefaults& defaults, QObject* parent = nullptr);

    // The playhead frame the transport shows; read rounded, halves away from zero.
    double scrubFrame() const { return scrubFrame_; }
    qint64 roundedScrubFrame() const;
    void setScrubFrame(double frame);

    // A seek-bar drag is in progress.
    bool isScrubbing() const { return isScrubbing_; }
    void setIsScrubbing(bool scrubbing);

    // The playhead stands at the end of the clip's range.
    bool hasReachedEnd() const { return hasReachedEnd_; }
    void setHasReachedEnd(bool reached);

    // A next or previous move is re-cueing the new clip.
    bool isResettingPlayback() const { return isResettingPlayback_; }
    void setIsResettingPlayback(bool resetting);

    // The index-change handshake: the current index a member has already loaded (or has a
    // load scheduled for). The index observer skips its reload once when the index changes
    // to exactly this value; any other change reloads. A bare flag would be swallowed by a
    // re-activation of the current row and then skip the next unrelated change.
    std::optional<int> cppHandledTransition() const { return cppHandledTransition_; }
    void setCppHandledTransition(std::optional<int> expectedIndex);
    // True (and the handshake cleared) when the change to newIndex was already handled.
    bool consumeHandledTransition(int newIndex);

    // Shuttle speed: 0 none; 2…32 forward; −2…−32 reverse; 1 normal play through the shuttle.
    int jklSpeed() const { return jklSpeed_; }
    void setJklSpeed(int speed);

    // A play command ended a running shuttle on a Primary.
    bool shuttleEndedForPlayRelay() const { return shuttleEndedForPlayRelay_; }
    void setShuttleEndedForPlayRelay(bool ended);

    bool reviewMode() const { return reviewMode_; }
    void setReviewMode(bool on);

    bool isEditingTimecode() const { return isEditingTimecode_; }
    void setIsEditingTimecode(bool editing);
    const QString& editingTimecodeText() const { return editingTimecodeText_; }
    void setEditingTimecodeText(const QString& text);

    // The bookmark whose note field has focus.
    std::optional<QUuid> focusedBookmarkID() const { return focusedBookmarkID_; }
    void setFocusedBookmarkID(std::optional<QUuid> id);

    // A name field of the information panel edits.
    bool isEditingClipName() const { return isEditingClipName_; }
    void setIsEditingClipName(bool editing);

    // The row renamed in place in the list.
    std::optional<QUuid> inlineRenameID() const { return inlineRenameID_; }
    void setInlineRenameID(std::optional<QUuid> id);

    // True while any text entry owns the keyboard, so the key router passes keys on.
    bool isEditingText() const;

    // Row index → the row's vertical middle in list coordinates; replaced whole.
    const QHash<int, double>& rowMidYs() const { return rowMidYs_; }
    void setRowMidYs(QHash<int, double> midYs);

    // The drag in progress in the list.
    std::optional<int> dragSourceIndex() const { return dragSourceIndex_; }
    const std::vector<int>& dragSourceIndices() const { return dragSourceIndices_; }
    std::optional<int> dropTargetFolderIndex() const { return dropTargetFolderIndex_; }
    std::optional<int> dropInsertIndex() const { return dropInsertIndex_; }
    std::optional<double> dragCursorY() const { return dragCursorY_; }
    void setDragSource(std::optional<int> index, std::vector<int> indices);
    void setDropTarget(std::optional<int> folderIndex, std::optional<int> insertIndex);
    void setDragCursorY(std::optional<double> y);

    // A file drag hovers over the playlist column.
    bool dragOver() const { return dragOver_; }
    void setDragOver(bool over);

    // Confirmations and the error alert the window presents.
    std::optional<int> pendingDeleteIndex() const { return pendingDeleteIndex_; }
    void setPendingDeleteIndex(std::optional<int> index);
    bool showingClearConfirmation() const { return showingClearConfirmation_; }
    void setShowingClearConfirmation(bool showing);
    bool showingError() const { return showingError_; }
    void setShowingError(bool showing);
    bool tcOutputsPopoverShown() const { return tcOutputsPopoverShown_; }
    void setTcOutputsPopoverShown(bool shown);

    // The editing sheets the window presents while their target is set.
    const std::optional<TriggerTCEditTarget>& triggerEditTarget() const { return triggerEditTarget_; }
    void setTriggerEditTarget(std::optional<TriggerTCEditTarget> target);
    const std::optional<WebPageEditTarget>& webPageEditTarget() const { return webPageEditTarget_; }
    void setWebPageEditTarget(std::optional<WebPageEditTarget> target);

    // The playlist column's width (stored) and the width on screen when a divider drag began.
    double storedSidebarWidth() const { return storedSidebarWidth_; }
    void setStoredSidebarWidth(double width);
    std::optional<double> dividerDragStartWidth() const { return dividerDragStartWidth_; }
    void setDividerDragStartWidth(std::optional<double> width);

    // The information panel's collapse state (stored) and the single-clip view's last width.
    bool clipInfoCollapsed() const { return clipInfoCollapsed_; }
    void setClipInfoCollapsed(bool collapsed);
    double clipInfoPanelWidth() const { return clipInfoPanelWidth_; }
    void setClipInfoPanelWidth(double width);

    // The centre readout's mode (stored) and the elapsed and remaining readouts' format.
    TCCenterMode tcCenterMode() const { return tcCenterMode_; }
    void setTCCenterMode(TCCenterMode mode);
    TimeDisplayMode timeDisplayMode() const { return timeDisplayMode_; }
    void setTimeDisplayMode(TimeDisplayMode mode);

    // The attached-audio file last bound to the loaded still; none for anything else.
    const std::optional<QUrl>& lastBoundLinkedAudio() const { return lastBoundLinkedAudio_; }
    void setLastBoundLinkedAudio(std::optional<QUrl> url) { lastBoundLinkedAudio_ = std::move(url); }
    // The previous incoming LTC position, in frames.
    std::optional<qint64> lastLTCLinear() const { return lastLTCLinear_; }
    void setLastLTCLinear(std::optional<qint64> linear) { lastLTCLinear_ = linear; }

    // The audio meter under the pointer (0-based channel).
    std::optional<int> hoveredAudioChannel() const { return hoveredAudioChannel_; }
    void setHoveredAudioChannel(std::optional<int> channel);
    // The transition row shows its fade editor in place of the transition menu.
    bool showingFTB() const { return showingFTB_; }
    void setShowingFTB(bool showing);

signals:
    void scrubFrameChanged();
    void isScrubbingChanged();
    void hasReachedEndChanged();
    void isResettingPlaybackChanged();
    void cppHandledTransitionChanged();
    void jklSpeedChanged();
    void shuttleEndedForPlayRelayChanged();
    void reviewModeChanged();
    void isEditingTimecodeChanged();
    void editingTimecodeTextChanged();
    void focusedBookmarkIDChanged();
    void isEditingClipNameChanged();
    void inlineRenameIDChanged();
    void rowMidYsChanged();
    void dragChanged();
    void dragOverChanged();
    void pendingDeleteIndexChanged();
    void showingClearConfirmationChanged();
    void showingErrorChanged();
    void tcOutputsPopoverShownChanged();
    void triggerEditTargetChanged();
    void webPageEditTargetChanged();
    void storedSidebarWidthChanged();
    void dividerDragStartWidthChanged();
    void clipInfoCollapsedChanged();
    void clipInfoPanelWidthChanged();
    void tcCenterModeChanged();
    void timeDisplayModeChanged();
    void hoveredAudioChannelChanged();
    void showingFTBChanged();

private:
    UserDefaults& defaults_;

    double scrubFrame_ = 0.0;
    bool isScrubbing_ = false;
    bool hasReachedEnd_ = false;
    bool isResettingPlayback_ = false;
    std::optional<int> cppHandledTransition_;
    int jklSpeed_ = 0;
    bool shuttleEndedForPlayRelay_ = false;
    bool reviewMode_ = false;
    bool isEditingTimecode_ = false;
    QString editingTimecodeText_;
    std::optional<QUuid> focusedBookmarkID_;
    bool isEditingClipName_ = false;
    std::optional<QUuid> inlineRenameID_;
    QHash<int, double> rowMidYs_;
    std::optional<int> dragSourceIndex_;
    std::vector<int> dragSourceIndices_;
    std::optional<int> dropTargetFolderIndex_;
    std::optional<int> dropInsertIndex_;
    std::optional<double> dragCursorY_;
    bool dragOver_ = false;
    std::optional<int> pendingDeleteIndex_;
    bool showingClearConfirmation_ = false;
    bool showingError_ = false;
    bool tcOutputsPopoverShown_ = false;
    std::optional<TriggerTCEditTarget> triggerEditTarget_;
    std::optional<WebPageEditTarget> webPageEditTarget_;
    double storedSidebarWidth_ = kDefaultSidebarWidth;
    std::optional<double> dividerDragStartWidth_;
    bool clipInfoCollapsed_ = false;
    double clipInfoPanelWidth_ = kInitialClipInfoPanelWidth;
    TCCenterMode tcCenterMode_ = TCCenterMode::embedded;
    TimeDisplayMode timeDisplayMode_ = TimeDisplayMode::minutesSeconds;
    std::optional<QUrl> lastBoundLinkedAudio_;
    std::optional<qint64> lastLTCLinear_;
    std::optional<int> hoveredAudioChannel_;
    bool showingFTB_ = false;
};

}  // namespace orvelo
