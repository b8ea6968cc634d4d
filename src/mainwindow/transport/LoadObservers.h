#pragma once

// The four observers that keep the engine in step with the playlist: the current index
// (loads the new current row unless that change was already handled or the engine already
// holds that file), the player's loaded flag, the current row's loop flag and its auto-follow
// flags. Each reacts to changes only, never to the values found when it is attached. The loop
// observer passes on a change of the same row's flag only: a row that becomes current gets
// its loop mode when its cue, load or switch puts it on air, so the clip on air keeps its own
// until then.

#include <QObject>

#include <QUuid>

#include <array>
#include <optional>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class ClipLoader;
class FollowTargetPreloader;

class LoadObservers : public QObject {
    Q_OBJECT
public:
    // [autoplayNext, autoplayFirst] of the current row; both none without one.
    using AutoFollowSnapshot = std::array<std::optional<bool>, 2>;

    LoadObservers(TransportContext context, ClipLoader& loader, FollowTargetPreloader& preloader,
                  QObject* parent = nullptr);

    AutoFollowSnapshot autoFollowSnapshot() const;

private:
    void indexChanged(int oldIndex, int newIndex);
    void loadedFlagChanged(bool loaded);
    void loopFlagChanged();
    void autoModeChanged();
    void checkCurrentRowFlags();

    struct RowLoop {
        QUuid row;
        bool looping = false;
    };
    std::optional<RowLoop> currentRowLoop() const;

    TransportContext context_;
    ClipLoader& loader_;
    FollowTargetPreloader& preloader_;
    int lastIndex_;
    std::optional<RowLoop> lastLoop_;
    AutoFollowSnapshot lastSnapshot_;
};

}  // namespace orvelo
