#pragma once

// Keeps the engine in step with the current row where the transport does not: the audio
// bound under a loaded still when its attached audio row changes, the engine state after
// an undo or redo, and the gain, transition and bound audio when another row becomes
// current. Main thread.

#include <QObject>
#include <QUuid>

#include <optional>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class FollowTargetPreloader;

class CurrentClipSupport : public QObject {
    Q_OBJECT
public:
    CurrentClipSupport(TransportContext context, FollowTargetPreloader& preloader, QObject* parent = nullptr);

    // Re-cues the loaded still with its new attached audio (or none) when that changed.
    void rebindLoadedLinkedAudioIfNeeded();
    // After an undo or redo changed the playlist.
    void undoRestore();
    // Starts following the current row's identity; reacts to changes only.
    void watchCurrentRow();

private:
    void currentRowChanged();

    TransportContext context_;
    FollowTargetPreloader& preloader_;
    std::optional<QUuid> lastRowID_;
    bool watching_ = false;
};

}  // namespace orvelo
