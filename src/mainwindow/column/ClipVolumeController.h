#pragma once

// The current row's volume: its gain in dB (−60…+20, −60 a full mute) and its mute switch,
// which silences the clip but keeps the dialled gain. Every change is written back to the row,
// marks the project modified and goes to the engine at once (−60 while muted). Muting is
// undoable ("Mute Clip", "Unmute Clip"); gain changes are not. Main thread.

#include <QString>

namespace orvelo {

class PlaylistManager;
class ProjectManager;
class VideoPlayer;

// What the volume row shows of the current row.
struct ClipVolumeValues {
    bool editable = false;  // a current row that is not a folder
    double gain = 0.0;      // 0 without a current row
    bool muted = false;

    friend bool operator==(const ClipVolumeValues&, const ClipVolumeValues&) = default;
};

class ClipVolumeController {
public:
    ClipVolumeController(PlaylistManager& playlist, ProjectManager& project, VideoPlayer& player);

    ClipVolumeValues values() const;

    // Stores the gain unchanged (callers pass −60…20); a repeat, a missing or folder row and a
    // value that is not finite change nothing.
    void applyClipGain(double dB);
    void applyClipMute(bool muted);
    // Stores the typed gain (clamped; rejected text stores nothing) and returns what the
    // field shows afterwards: the stored gain in whole dB.
    QString commitClipGainDraft(const QString& draft);
    QString formattedClipGain() const;

private:
    PlaylistManager& playlist_;
    ProjectManager& project_;
    VideoPlayer& player_;
};

}  // namespace orvelo
