/*
 * Builds the callbacks through which the mirror and the drift logic read the window's playlist,
 * view state and player, and through which the mirror works the player's start gate. The callbacks
 * hold raw pointers and compute their answer anew at each call, so they must be removed before
 * those objects go away. Control also runs the other way: the player reports a ready gate to the
 * mirror. Clips are matched by identifier, and their numbers count clips only, leaving folders
 * out.
 */
#include "mainwindow/window/MirrorProviders.h"

#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/PlaylistViewState.h"
#include "model/PlaylistManager.h"
#include "model/UuidText.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"

#include <cmath>

namespace orvelo {
namespace {

// NaN or infinity becomes 0, the same value the mark sample uses for no rate.
double finiteRate(double fps) { return std::isfinite(fps) ? fps : 0; }

// Forward at rate 1: no shuttle speed, no reverse play, no faster rate handed to the engine.
bool atNormalSpeed(const PlaylistViewState& state, const VideoPlayer& player) {
    // A shuttle speed of 0 means no shuttle is engaged and 1 is plain forward play, so both pass;
    // the player's own rate and direction must agree.
    const int speed = state.jklSpeed();
    return (speed == 0 || speed == 1) && player.shuttleRateShadow() == 1 && !player.isReversing();
}

// The last playable frame of the loaded clip: the row's OUT (an exclusive end) when it lies
// inside the clip, else the clip's end.
std::int64_t lastPlayableFrame(const std::optional<PlaylistItem>& row, std::int64_t totalFrames) {
    // With 100 frames, an OUT of 50 gives 49, while no OUT or an OUT of 100 gives 99. An OUT of 0
    // or an empty clip gives 0, never -1.
    std::int64_t end = totalFrames;
    if (row && row->outFrame && *row->outFrame >= 0 && *row->outFrame < totalFrames) end = *row->outFrame;
    return end > 0 ? end - 1 : 0;
}

// At any other than normal speed both playing and parked are false, so the two flags are not
// opposites: a shuttling clip is neither.
MirrorMarkSample markSample(const PlaylistViewState& state, const PlaylistManager& playlist,
                            const VideoPlayer& player) {
    const PlaybackState& playback = player.playbackState();
    const bool normalSpeed = atNormalSpeed(state, player);
    const bool rolling = playback.isPlaying && !playback.isPaused;
    return MirrorMarkSample{
        .frame = playback.currentFrame,
        // No rate without a clip: the player's stand-in information for none has one.
        .fps = player.isFileLoaded() ? finiteRate(player.fileInfo().frameRate) : 0,
        .playing = normalSpeed && rolling,
        .parked = normalSpeed && !rolling,
        .endFrame = lastPlayableFrame(playlist.currentItem(), player.fileInfo().totalFrames),
        .seekNs = player.recentSeekNs(),
    };
}

// The rate comes from the row's stored information, while frame and motion come from the player.
// Without a current row there is no position at all.
std::optional<DriftLocalPosition> localPosition(const PlaylistManager& playlist, const VideoPlayer& player) {
    const std::optional<PlaylistItem> row = playlist.currentItem();
    if (!row) return std::nullopt;
    const PlaybackState& playback = player.playbackState();
    return DriftLocalPosition{
        .uuid = uuidText(row->id),
        .frame = playback.currentFrame,
        .fps = finiteRate(row->fileInfo.frameRate),
        .playing = playback.isPlaying && !playback.isPaused,
    };
}

std::optional<std::int64_t> indexForClipUUID(const PlaylistManager& playlist, const QString& clipUUID) {
    // Compared as identifiers, so that letter case does not matter; text that is no
    // identifier names no row.
    const QUuid wanted = QUuid::fromString(clipUUID);
    // Malformed text parses to a null identifier and stops here, before it could be compared with
    // any row.
    if (wanted.isNull()) return std::nullopt;
    std::int64_t number = 0;
    for (const PlaylistItem& row : playlist.items()) {
        // Folders are passed over before counting, so with a folder followed by clips A and B, B
        // is number 2. A folder's own identifier finds nothing.
        if (row.isFolder()) continue;
        ++number;
        if (row.id == wanted) return number;
    }
    return std::nullopt;
}

// The row a command loads, as the navigator and the load by number pick it.
std::optional<QString> clipIdLoadedBy(const PlaylistManager& playlist, const OSCCommand& command) {
    // Stays empty when the command finds no row, for instance when there is no next clip; the
    // caller then gets no identifier.
    std::optional<int> row;
    switch (command.kind()) {
    case OSCCommand::Case::loadIndex: row = rawIndex(playlist, command.integer()); break;
    case OSCCommand::Case::clipNext: row = playlist.nextClipIndex(playlist.currentIndex()); break;
    case OSCCommand::Case::clipPrev: row = playlist.previousClipIndex(playlist.currentIndex()); break;
    default: return std::nullopt;
    }
    if (!row) return std::nullopt;
    // The index counts all rows, folders included, and so addresses items() directly, unlike the
    // clip numbers above.
    return uuidText(playlist.items()[*row].id);
}

}  // namespace

SyncMirrorWindowProviders mirrorWindowProviders(const TransportContext& context) {
    // The lambdas take the addresses of the objects and not of the context, so the context passed
    // in may be a temporary.
    const PlaylistViewState* state = &context.state;
    const PlaylistManager* playlist = &context.playlist;
    VideoPlayer* player = &context.player;
    return SyncMirrorWindowProviders{
        .localClipIndex = [playlist]() -> std::optional<std::int64_t> {
            const std::optional<int> number = clipOnlyIndex(*playlist, playlist->currentIndex());
            if (!number) return std::nullopt;
            return *number;
        },
        .localClipId = [playlist]() -> std::optional<QString> {
            const std::optional<PlaylistItem> row = playlist->currentItem();
            // A folder can be the current row but is no clip, so it is reported as none.
            if (!row || row->isFolder()) return std::nullopt;
            return uuidText(row->id);
        },
        .indexForClipId = [playlist](const QString& clipId) { return indexForClipUUID(*playlist, clipId); },
        .clipIdLoadedBy = [playlist](const OSCCommand& command) { return clipIdLoadedBy(*playlist, command); },
        .armPlayGate = [player](std::int64_t localNs) { player->armStartGate(localNs); },
        .cancelPlayGate = [player] { player->cancelStartGate(); },
        .alignedPlayDeadline = [player](double leadMs) { return player->alignedPlayDeadlineWallNs(leadMs); },
        .markSample = [state, playlist, player] { return markSample(*state, *playlist, *player); },
    };
}

DriftWindowProviders driftWindowProviders(const TransportContext& context) {
    const PlaylistManager* playlist = &context.playlist;
    const VideoPlayer* player = &context.player;
    return DriftWindowProviders{
        .localPosition = [playlist, player] { return localPosition(*playlist, *player); },
        .indexForClipUUID = [playlist](const QString& clipUUID) { return indexForClipUUID(*playlist, clipUUID); },
    };
}

// The drift object receives its two callbacks separately, moved out of the local set. The gate
// hook makes the player hold a pointer to the mirror, so the mirror must live until the hook is
// cleared.
void installMirrorProviders(const TransportContext& context, SyncDrift& drift) {
    context.mirror.setWindowProviders(mirrorWindowProviders(context));
    DriftWindowProviders driftProviders = driftWindowProviders(context);
    drift.setLocalPosition(std::move(driftProviders.localPosition));
    drift.setIndexForClipUUID(std::move(driftProviders.indexForClipUUID));
    SyncMirror* mirror = &context.mirror;
    context.player.setOnGateReady([mirror] { mirror->localGateReady(); });
}

// Undoes every part of the installation, in both directions: the mirror and the drift drop their
// pointers into the window, and the player drops its pointer to the mirror. A new hook added on
// install needs its reset here.
void removeMirrorProviders(const TransportContext& context, SyncDrift& drift) {
    context.mirror.setWindowProviders({});
    drift.setLocalPosition(nullptr);
    drift.setIndexForClipUUID(nullptr);
    context.player.setOnGateReady(nullptr);
}

}  // namespace orvelo
