/*
 * Keeps the window's shared view values and announces their changes through signals. Each setter
 * passes its field through assignChanged and emits only after the field holds its new value, so a
 * slot that calls the getter reads the new state. The constructor seeds four fields from
 * UserDefaults, and their setters write the store between the assignment and the signal. Review
 * mode also listens to the store, so a write made elsewhere takes the same path to
 * reviewModeChanged.
 */
#include "mainwindow/PlaylistViewState.h"

#include "core/UserDefaults.h"

#include <cmath>
#include <utility>

namespace orvelo {

namespace {

// Saved values are found by these exact strings; after a rename the old entries are no longer read
// and the fields start at their defaults.
const QString kReviewModeKey = QStringLiteral("appSettings.reviewMode");
const QString kSidebarWidthKey = QStringLiteral("appSettings.playlistSidebarWidth");
const QString kClipInfoCollapsedKey = QStringLiteral("ui.clipInfoCollapsed");
const QString kTCCenterModeKey = QStringLiteral("ui.tcCenterMode");

// Stores the value and says whether it changed, so each setter emits only on a change.
template <typename T>
bool assignChanged(T& field, T value) {
    // The comparison is the type's own ==. Doubles are compared exactly with no tolerance, so even
    // a tiny move of a width or the playhead counts as a change.
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

}  // namespace

// The sidebar width asks contains() first, so that a store without the key gives 420 and not
// whatever a missing number reads as. A missing or unknown centre mode falls back to embedded.
PlaylistViewState::PlaylistViewState(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), reviewMode_(defaults.boolValue(kReviewModeKey)),
      storedSidebarWidth_(defaults.contains(kSidebarWidthKey) ? defaults.doubleValue(kSidebarWidthKey)
                                                              : kDefaultSidebarWidth),
      clipInfoCollapsed_(defaults.boolValue(kClipInfoCollapsedKey)),
      tcCenterMode_(tcCenterModeFromRaw(defaults.stringValue(kTCCenterModeKey).value_or(QString()))) {
    // The store may be written from another thread; the state changes on this object's thread.
    connect(&defaults_, &UserDefaults::keyWritten, this, [this](const QString& key) {
        // The key test comes first, so writes of other keys never touch the field. The value is
        // read from the store again because the signal carries only the key. The other three
        // stored fields are not followed: an outside write to them is not picked up here.
        if (key == kReviewModeKey && assignChanged(reviewMode_, defaults_.boolValue(kReviewModeKey)))
            emit reviewModeChanged();
    });
}

// Rounding must come before the cast, which only cuts off the fraction: 12.5 gives 13, where the
// cast alone would give 12.
qint64 PlaylistViewState::roundedScrubFrame() const { return static_cast<qint64>(std::round(scrubFrame_)); }

void PlaylistViewState::setScrubFrame(double frame) {
    if (assignChanged(scrubFrame_, frame)) {
        emit scrubFrameChanged();
    }
}

void PlaylistViewState::setIsScrubbing(bool scrubbing) {
    if (assignChanged(isScrubbing_, scrubbing)) {
        emit isScrubbingChanged();
    }
}

void PlaylistViewState::setHasReachedEnd(bool reached) {
    if (assignChanged(hasReachedEnd_, reached)) {
        emit hasReachedEndChanged();
    }
}

void PlaylistViewState::setIsResettingPlayback(bool resetting) {
    if (assignChanged(isResettingPlayback_, resetting)) {
        emit isResettingPlaybackChanged();
    }
}

void PlaylistViewState::setCppHandledTransition(std::optional<int> expectedIndex) {
    if (assignChanged(cppHandledTransition_, expectedIndex)) {
        emit cppHandledTransitionChanged();
    }
}

// Answers at most once per expectation. With 4 expected, a change to 4 returns true and a second
// change to 4 returns false, so the observer reloads then.
bool PlaylistViewState::consumeHandledTransition(int newIndex) {
    if (!cppHandledTransition_) {
        return false;
    }
    const bool handled = *cppHandledTransition_ == newIndex;
    // Cleared on a mismatch too: with 4 expected, a change to 5 returns false and forgets the 4,
    // so a later move to 4 is not skipped by mistake. The comparison above has to run first, since
    // this empties the optional.
    setCppHandledTransition(std::nullopt);
    return handled;
}

void PlaylistViewState::setJklSpeed(int speed) {
    if (assignChanged(jklSpeed_, speed)) {
        emit jklSpeedChanged();
    }
}

void PlaylistViewState::setShuttleEndedForPlayRelay(bool ended) {
    if (assignChanged(shuttleEndedForPlayRelay_, ended)) {
        emit shuttleEndedForPlayRelayChanged();
    }
}

void PlaylistViewState::setReviewMode(bool on) {
    if (assignChanged(reviewMode_, on)) {
        // The field is already set when the store is written, so if this write comes back through
        // keyWritten, the constructor's slot finds no difference and emits no second signal.
        defaults_.setBool(kReviewModeKey, on);
        emit reviewModeChanged();
    }
}

void PlaylistViewState::setIsEditingTimecode(bool editing) {
    if (assignChanged(isEditingTimecode_, editing)) {
        emit isEditingTimecodeChanged();
    }
}

void PlaylistViewState::setEditingTimecodeText(const QString& text) {
    if (assignChanged(editingTimecodeText_, text)) {
        emit editingTimecodeTextChanged();
    }
}

void PlaylistViewState::setFocusedBookmarkID(std::optional<QUuid> id) {
    if (assignChanged(focusedBookmarkID_, id)) {
        emit focusedBookmarkIDChanged();
    }
}

void PlaylistViewState::setIsEditingClipName(bool editing) {
    if (assignChanged(isEditingClipName_, editing)) {
        emit isEditingClipNameChanged();
    }
}

void PlaylistViewState::setInlineRenameID(std::optional<QUuid> id) {
    if (assignChanged(inlineRenameID_, id)) {
        emit inlineRenameIDChanged();
    }
}

// The two ids count as editing whenever they hold a value, so whoever sets one must reset it to
// none when the edit ends, or this stays true.
bool PlaylistViewState::isEditingText() const {
    return isEditingClipName_ || isEditingTimecode_ || focusedBookmarkID_.has_value() || inlineRenameID_.has_value();
}

// The whole map is compared, so reporting the same positions after another layout pass stays
// silent.
void PlaylistViewState::setRowMidYs(QHash<int, double> midYs) {
    if (assignChanged(rowMidYs_, std::move(midYs))) {
        emit rowMidYsChanged();
    }
}

void PlaylistViewState::setDragSource(std::optional<int> index, std::vector<int> indices) {
    // The index is assigned in its own statement and the list stands left of the ||, so both are
    // stored whatever the other reports. Going from index 2 with {2} to index 2 with {2, 3} emits
    // one dragChanged.
    const bool indexChanged = assignChanged(dragSourceIndex_, index);
    if (assignChanged(dragSourceIndices_, std::move(indices)) || indexChanged) {
        emit dragChanged();
    }
}

void PlaylistViewState::setDropTarget(std::optional<int> folderIndex, std::optional<int> insertIndex) {
    const bool folderChanged = assignChanged(dropTargetFolderIndex_, folderIndex);
    // Same order as in setDragSource: the insert index on the left is always stored, and the two
    // changes share one signal.
    if (assignChanged(dropInsertIndex_, insertIndex) || folderChanged) {
        emit dragChanged();
    }
}

// Shares dragChanged with the source and the target, so a listener can't tell from the signal
// which of them moved.
void PlaylistViewState::setDragCursorY(std::optional<double> y) {
    if (assignChanged(dragCursorY_, y)) {
        emit dragChanged();
    }
}

void PlaylistViewState::setDragOver(bool over) {
    if (assignChanged(dragOver_, over)) {
        emit dragOverChanged();
    }
}

void PlaylistViewState::setPendingDeleteIndex(std::optional<int> index) {
    if (assignChanged(pendingDeleteIndex_, index)) {
        emit pendingDeleteIndexChanged();
    }
}

void PlaylistViewState::setShowingClearConfirmation(bool showing) {
    if (assignChanged(showingClearConfirmation_, showing)) {
        emit showingClearConfirmationChanged();
    }
}

void PlaylistViewState::setTriggerEditTarget(std::optional<TriggerTCEditTarget> target) {
    if (assignChanged(triggerEditTarget_, std::move(target))) {
        emit triggerEditTargetChanged();
    }
}

void PlaylistViewState::setWebPageEditTarget(std::optional<WebPageEditTarget> target) {
    if (assignChanged(webPageEditTarget_, std::move(target))) {
        emit webPageEditTargetChanged();
    }
}

void PlaylistViewState::setShowingError(bool showing) {
    if (assignChanged(showingError_, showing)) {
        emit showingErrorChanged();
    }
}

void PlaylistViewState::setTcOutputsPopoverShown(bool shown) {
    if (assignChanged(tcOutputsPopoverShown_, shown)) {
        emit tcOutputsPopoverShownChanged();
    }
}

// Stores the width as given, without bounds; effectiveSidebarWidth applies the limits. Each
// changed value is also written to the store.
void PlaylistViewState::setStoredSidebarWidth(double width) {
    if (assignChanged(storedSidebarWidth_, width)) {
        defaults_.setDouble(kSidebarWidthKey, width);
        emit storedSidebarWidthChanged();
    }
}

void PlaylistViewState::setDividerDragStartWidth(std::optional<double> width) {
    if (assignChanged(dividerDragStartWidth_, width)) {
        emit dividerDragStartWidthChanged();
    }
}

void PlaylistViewState::setClipInfoCollapsed(bool collapsed) {
    if (assignChanged(clipInfoCollapsed_, collapsed)) {
        defaults_.setBool(kClipInfoCollapsedKey, collapsed);
        emit clipInfoCollapsedChanged();
    }
}

// Kept in memory only, so it starts at 600 in each new object, unlike the sidebar width.
void PlaylistViewState::setClipInfoPanelWidth(double width) {
    if (assignChanged(clipInfoPanelWidth_, width)) {
        emit clipInfoPanelWidthChanged();
    }
}

void PlaylistViewState::setTCCenterMode(TCCenterMode mode) {
    if (assignChanged(tcCenterMode_, mode)) {
        // Saved as the text of rawValue, which the constructor turns back with
        // tcCenterModeFromRaw.
        defaults_.setString(kTCCenterModeKey, rawValue(mode));
        emit tcCenterModeChanged();
    }
}

void PlaylistViewState::setTimeDisplayMode(TimeDisplayMode mode) {
    if (assignChanged(timeDisplayMode_, mode)) {
        emit timeDisplayModeChanged();
    }
}

void PlaylistViewState::setHoveredAudioChannel(std::optional<int> channel) {
    if (assignChanged(hoveredAudioChannel_, channel)) {
        emit hoveredAudioChannelChanged();
    }
}

void PlaylistViewState::setShowingFTB(bool showing) {
    if (assignChanged(showingFTB_, showing)) {
        emit showingFTBChanged();
    }
}

}  // namespace orvelo
