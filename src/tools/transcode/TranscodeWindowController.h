#pragma once

// Owns the one "Transcode to ProRes" window. The window is made on the first show() and kept
// when the user closes it, so a later show() brings back the same window with its ticks,
// choices, size and place. Main thread.

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace orvelo {

class AppSettings;
class PlaylistManager;
class ProjectManager;
class TranscodeManager;
class TranscodeView;

class TranscodeWindowController final {
public:
    static constexpr int kIdealWidth = 1360;
    static constexpr int kHeight = 520;
    static constexpr int kMinimumHeight = 420;

    TranscodeWindowController(TranscodeManager& manager, AppSettings& settings);
    ~TranscodeWindowController();
    TranscodeWindowController(const TranscodeWindowController&) = delete;
    TranscodeWindowController& operator=(const TranscodeWindowController&) = delete;

    // Opens the window for the playlist, or brings it to the front. With `preselect`, the row
    // of that id is to be the only tick, unless a run is in progress. The manager is given the
    // playlist and project on every call; the window keeps listing the playlist it was made with.
    void show(PlaylistManager& playlist, ProjectManager& project, std::optional<QUuid> preselect = std::nullopt);

    // Deletes the window, before the playlist it lists goes; a later show() makes a new one.
    void destroyWindow();

    QWidget* window() const { return window_; }
    TranscodeView* view() const;

private:
    void makeWindow(PlaylistManager& playlist);

    TranscodeManager& manager_;
    AppSettings& settings_;
    QPointer<QWidget> window_;
    QPointer<TranscodeView> view_;
    // The content's own minimum width, before the window's margin.
    double fits_ = 0.0;
};

}  // namespace orvelo
