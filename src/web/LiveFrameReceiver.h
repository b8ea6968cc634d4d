#pragma once

// Playback as the off-screen web-page renderers see it: the raster their pages are drawn
// at, a re-show of a cued web clip once its page changed, and forgetting a row's frames
// after its renderer has gone. Implemented by the player; main thread.

#include <QString>

namespace orvelo {

// The raster in which live and still clips are made.
struct OutputRaster {
    int width = 1920;
    int height = 1080;
    double fps = 30.0;
};

class LiveFrameReceiver {
public:
    virtual ~LiveFrameReceiver() = default;

    virtual OutputRaster synthOutputRaster() const = 0;
    // Sends the newest frame of the cued or paused web clip to the output once; false
    // when the current clip is not such a clip.
    virtual bool refreshCuedLiveSynth() = 0;
    // The engine forgets the frames kept for that row.
    virtual void dropLiveSynth(const QString& rowKey) = 0;
};

}  // namespace orvelo
