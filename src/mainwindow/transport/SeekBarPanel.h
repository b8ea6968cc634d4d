#pragma once

// The seek bar block of the transport panel: the scrub bar with the playhead overlay laid
// over it, then a row of the trim buttons (I, O, X and cue in black), the trim summary and
// the frame counter. While the clip rolls and nobody drags, the overlay draws the moving
// playhead and the scrub bar leaves it out. The trim actions and the summary text belong to
// the trim members and arrive as hooks; a button whose hook is unset does nothing.

#include <QWidget>

#include <functional>

class QLabel;

namespace orvelo {

class PlayheadOverlay;
class PlaylistManager;
class PlaylistViewState;
class ScrubBar;
class ScrubController;
class TrimButtonRow;
class VideoPlayer;
struct PlaylistItem;

struct SeekBarTrimHooks {
    std::function<void()> setInAtPlayhead;
    std::function<void()> setOutAtPlayhead;
    std::function<void()> clearTrim;
    std::function<void()> toggleStartInBlack;
    // The text shown beside the buttons while the row has IN or OUT.
    std::function<QString(const PlaylistItem&)> trimRangeSummary;
};

class SeekBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    SeekBarPanel(PlaylistViewState& state, const PlaylistManager& playlist, VideoPlayer& player, ScrubController& scrub,
                 QWidget* parent = nullptr);

    void setTrimHooks(SeekBarTrimHooks hooks);

    ScrubBar& scrubBar() const { return *scrubBar_; }
    PlayheadOverlay& overlay() const { return *overlay_; }
    TrimButtonRow& trimButtons() const { return *trimButtons_; }
    const QLabel& frameCounter() const { return *frameCounter_; }
    QLabel& trimSummary() const { return *trimSummary_; }

    // Brings every part up to the state, the row and the player's published state.
    void refresh();

private:
    QWidget* buildTrackStack();
    QWidget* buildTrimRow();
    // Runs the hook when it is set.
    void runHook(std::function<void()> SeekBarTrimHooks::*hook) const;

    PlaylistViewState& state_;
    const PlaylistManager& playlist_;
    VideoPlayer& player_;
    ScrubController& scrub_;
    SeekBarTrimHooks hooks_;
    ScrubBar* scrubBar_ = nullptr;
    PlayheadOverlay* overlay_ = nullptr;
    TrimButtonRow* trimButtons_ = nullptr;
    QLabel* trimSummary_ = nullptr;
    QLabel* frameCounter_ = nullptr;
};

}  // namespace orvelo
