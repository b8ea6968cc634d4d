#pragma once

// Keeps the off-screen renderers of live web-page rows and feeds their frames to
// playback. Owned by the player it feeds, so the receiver outlives it. Main thread only.

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

#include "web/LiveFrameReceiver.h"
#include "web/WebRenderTarget.h"

namespace orvelo {

// Not built yet: keeps no renderers, so stopAll() has nothing to stop.
class WebRenderCoordinator : public QObject {
    Q_OBJECT
public:
    using Target = WebRenderTarget;

    explicit WebRenderCoordinator(QObject* parent = nullptr) : QObject(parent) {}

    // Set by the owning player once its engine exists; null until then.
    LiveFrameReceiver* player() const { return player_; }
    void setPlayer(LiveFrameReceiver* player) { player_ = player; }

    // Keeps renderers for the current and the next web row only.
    // Not built yet: remembers the pair it was last given and renders nothing.
    void reconcile(const std::optional<Target>& current, const std::optional<Target>& next);
    const std::optional<Target>& reconciledCurrent() const { return current_; }
    const std::optional<Target>& reconciledNext() const { return next_; }

    // Tears every renderer down (each drops its row from the engine's live-frame cache).
    // Safe to call more than once.
    void stopAll();

private:
    LiveFrameReceiver* player_ = nullptr;
    std::optional<Target> current_;
    std::optional<Target> next_;
};

}  // namespace orvelo
