/*
 * Answers the window's notifications and watches three values for real changes. The handlers pass
 * work on to hooks, the player or the preloader. Each observer compares the present value with the
 * one it stored last and returns early when they match, because the signals can also fire without
 * a difference that matters here.
 */
#include "mainwindow/transport/ShortcutSubscriptions.h"

#include "mainwindow/CurrentItemFileInfo.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ChannelMuteAll.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/RunIfSet.h"
#include "mainwindow/transport/TranscodeBadgeMonitor.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "sync/SyncMirror.h"
#include "tools/transcode/TranscodeManager.h"

namespace orvelo {

// The comparison values are read before the signals are connected, so what already holds at
// construction counts as known and triggers no reaction.
ShortcutSubscriptions::ShortcutSubscriptions(TransportContext context, FollowTargetPreloader& preloader,
                                             TranscodeManager& transcode, ShortcutSubscriptionHooks hooks,
                                             QObject* parent)
    : QObject(parent), context_(context), preloader_(preloader), transcode_(transcode), hooks_(std::move(hooks)),
      hadCompletedTranscodes_(!transcode.recentlyCompletedIDs().isEmpty()),
      lastAutoSave_(context.settings.autoSaveEnabled.value(), context.settings.autoSaveMinutes.value()),
      lastFileInfoVersion_(context.player.fileInfo().fileInfoVersion) {
    connect(&transcode_, &TranscodeManager::changed, this, &ShortcutSubscriptions::transcodeStateChanged);
    connect(&context_.settings.autoSaveEnabled, &SettingBase::changed, this,
            &ShortcutSubscriptions::autoSaveSettingAssigned);
    connect(&context_.settings.autoSaveMinutes, &SettingBase::changed, this,
            &ShortcutSubscriptions::autoSaveSettingAssigned);
    connect(&context_.player, &VideoPlayer::fileInfoChanged, this, &ShortcutSubscriptions::fileInfoChanged);
}

// Defined here because the header only forward-declares TranscodeBadgeMonitor, and unique_ptr
// needs the complete type to delete it.
ShortcutSubscriptions::~ShortcutSubscriptions() = default;

void ShortcutSubscriptions::orveloDuplicateSelectedClip() { runIfSet(hooks_.duplicateSelectedClip); }

void ShortcutSubscriptions::orveloAddFiles() {
    if (!context_.mirror.isFollowingPrimary()) runIfSet(hooks_.presentAddFilesPanel);
}

void ShortcutSubscriptions::orveloAddWebPage() {}

void ShortcutSubscriptions::muteAllChannels() { setAllChannelsMuted(context_.player, context_.settings, std::nullopt); }

void ShortcutSubscriptions::orveloMirrorProjectApplied() {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    VideoPlayer& player = context_.player;
    // Without a current row the gain goes to 0 dB. The preload and the linked audio below are
    // refreshed even when the engine has no player.
    if (player.playerRef() != nullptr) player.setClipGain(row ? playbackGainDB(*row) : 0.0);
    preloader_.refreshAutoNextPreload();
    runIfSet(hooks_.rebindLoadedLinkedAudioIfNeeded);
}

void ShortcutSubscriptions::transcodeStateChanged() {
    const bool hasCompleted = !transcode_.recentlyCompletedIDs().isEmpty();
    // Only the step between an empty and a non-empty list passes: a second finished transcode,
    // while the first is still listed, leaves the monitor as it is.
    if (hasCompleted == hadCompletedTranscodes_) return;
    hadCompletedTranscodes_ = hasCompleted;
    if (hasCompleted && badgeMonitor_ == nullptr) {
        badgeMonitor_ = std::make_unique<TranscodeBadgeMonitor>(transcode_);
    } else if (!hasCompleted) {
        badgeMonitor_.reset();
    }
}

void ShortcutSubscriptions::autoSaveSettingAssigned() {
    const std::pair<bool, qint64> now{context_.settings.autoSaveEnabled.value(),
                                      context_.settings.autoSaveMinutes.value()};
    // Both settings arrive here and are compared as a pair, so assigning 5 minutes over 5 minutes
    // does not touch the timer.
    if (now == lastAutoSave_) return;
    lastAutoSave_ = now;
    runIfSet(hooks_.reconfigureAutoSaveTimer);
}

void ShortcutSubscriptions::fileInfoChanged() {
    const QString& version = context_.player.fileInfo().fileInfoVersion;
    if (version == lastFileInfoVersion_) return;
    // Stored before the check for a loaded file, so the next comparison is against the latest
    // version seen even when no row was updated.
    lastFileInfoVersion_ = version;
    if (context_.player.isFileLoaded()) updateCurrentItemFileInfo(context_.playlist, context_.player);
}

}  // namespace orvelo
