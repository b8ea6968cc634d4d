#pragma once

// Edits of the current row's outgoing transition and its fades from and to black. Every edit
// takes the one write path, applyTransitionChange: the row is written back without an undo
// step, the project marked modified, the transition and fades pushed to the engine, and a
// paused or stopped clip re-seeked on its frame when a fade length changed, so the picture
// on the output shows the new fade. Main thread.

#include <QColor>
#include <QString>

#include <functional>

#include "mainwindow/column/TransitionRowRules.h"

namespace orvelo {

class AppSettings;
class PlaylistManager;
class ProjectManager;
class VideoPlayer;

class TransitionController {
public:
    TransitionController(PlaylistManager& playlist, ProjectManager& project, VideoPlayer& player,
                         const AppSettings& settings);

    bool transitionsUnavailable() const;
    TransitionRowValues values() const;

    // Changes nothing without a current row or on a folder row.
    void applyTransitionChange(const std::function<void(PlaylistItem&)>& mutation);
    void setTransitionType(TransitionType type);
    void setTransitionDirection(TransitionDirection direction);
    void setTransitionColour(const QColor& colour);

    // Store the typed value (clamped; rejected text stores nothing) and return what the
    // field shows afterwards: the stored value in "%g".
    QString commitTransitionSeconds(const QString& draft);
    QString commitFTBDraft(bool isIn, const QString& draft);
    QString formattedTransitionSeconds() const;
    QString formattedFade(bool isIn) const;

private:
    PlaylistManager& playlist_;
    ProjectManager& project_;
    VideoPlayer& player_;
    const AppSettings& settings_;
};

}  // namespace orvelo
