#pragma once

// What the transport controllers work with: the window's shared view state, the playlist
// and project, the player, the settings and the Primary/Backup link. Each must outlive the
// controllers; the player must outlive them too, since queued pre-rolls use its engine.

namespace orvelo {

class AppSettings;
class PlaylistManager;
class PlaylistViewState;
class ProjectManager;
class SyncEngine;
class SyncMirror;
class VideoPlayer;

struct TransportContext {
    PlaylistViewState& state;
    PlaylistManager& playlist;
    ProjectManager& project;
    VideoPlayer& player;
    AppSettings& settings;
    SyncMirror& mirror;
    SyncEngine& syncEngine;
};

}  // namespace orvelo
