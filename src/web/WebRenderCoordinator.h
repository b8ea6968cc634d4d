#pragma once

// Keeps the off-screen renderers of live web-page rows and feeds their frames to the
// player. Owned by the player it feeds, which it references weakly. Main thread only.

#include <QObject>
#include <QPointer>

namespace orvelo {

class VideoPlayer;

class WebRenderCoordinator : public QObject {
    Q_OBJECT
public:
    explicit WebRenderCoordinator(QObject* parent = nullptr) : QObject(parent) {}

    VideoPlayer* player() const;
    void setPlayer(VideoPlayer* player);

    // Tears every renderer down (each drops its row from the engine's live-frame cache).
    // Safe to call more than once.
    void stopAll();

private:
    QPointer<VideoPlayer> player_;
};

}  // namespace orvelo
