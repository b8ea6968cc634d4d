#pragma once

// What the playlist column works with: the window's playlist, project, player, settings,
// shared view state and transcode state, and the transport's members it calls. The
// transport hands those members in as callbacks; an unset one is skipped.

#include "model/PlaylistItem.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

namespace orvelo {

class AppSettings;
class PlaylistManager;
class PlaylistViewState;
class ProjectManager;
class TranscodeManager;
class VideoPlayer;

struct PlaylistTransportHooks {
    // Cues the row without playing it (folders toggle, attached audio goes to its still,
    // offline files are located); arms the index-change handshake itself.
    std::function<void(int index)> handleDoubleClick;
    // Re-aims the follow-target preload after an edit that can change what plays next.
    std::function<void()> refreshAutoNextPreload;
    // Pushes a row's loop flag and range to the engine (none: looping off).
    std::function<void(const std::optional<PlaylistItem>& item)> applyLoopMode;
    std::function<void()> rebindLoadedLinkedAudioIfNeeded;
    std::function<void()> preloadNextVideoForAutoplay;
    std::function<void(bool isAutoNextArrival)> loadCurrentItem;
    // Hands the web render targets of the current row and its follow target to the web
    // renderer, which reloads a kept renderer whose address changed.
    std::function<void()> reconcileWebRenderers;
    // The ids of the rows that have a live web renderer (the current row and its follow target).
    std::function<QList<QUuid>()> webRenderTargetIDs;
};

struct PlaylistColumnServices {
    PlaylistManager& playlist;
    ProjectManager& project;
    VideoPlayer& player;
    AppSettings& settings;
    PlaylistViewState& state;
    TranscodeManager& transcode;
    PlaylistTransportHooks transport;
};

}  // namespace orvelo
