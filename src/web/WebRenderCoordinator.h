#pragma once

// Keeps the off-screen renderers of live web-page rows and feeds their frames to
// playback. Owned by the player it feeds, so the receiver outlives it. Main thread only.

#include <QObject>

#include "web/LiveFrameReceiver.h"

namespace orvelo {

// Not built yet: keeps no renderers, so stopAll() has nothing to stop.
class WebRenderCoordinator : public QObject {
    Q_OBJECT
public:
    explicit WebRenderCoordinator(QObject* parent = nullptr) : QObject(parent) {}

    // Set by the owning player once its engine exists; null until then.
    LiveFrameReceiver* player() const { return player_; }
    void setPlayer(LiveFrameReceiver* player) { player_ = player; }

    // Tears every renderer down (each drops its row from the engine's live-frame cache).
    // Safe to call more than once.
    void stopAll();

private:
    LiveFrameReceiver* player_ = nullptr;
};

}  // namespace orvelo
